// Console lines and start-up shared by both programs: every line reaches standard output at
// once, a keyboard break ends the program with status 255, and files open checked.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace menu {

// Writes one line to standard output and flushes it; a failure is a fatal write error.
void say(std::string_view line);
// The same for a line made of pieces.
void say(std::string_view a, std::string_view b, std::string_view c = {});
// Lines, each as say() writes it.
void say(std::span<const std::string_view> lines);

// Ctrl-C (and Ctrl-Break where there is one) ends the program at once: status 255, no message.
void install_break_handler();

// Opens an existing file for reading only. On failure prints `open_error` + path and exits
// with the system's error number of the failed open; a directory is a failure (EISDIR), since
// reading it is never what the user meant.
std::FILE* open_for_reading(const std::string& path, std::string_view open_error);
// Creates or truncates a file for writing, or fails as open_for_reading does.
std::FILE* create_for_writing(const std::string& path, std::string_view open_error);

}  // namespace menu
