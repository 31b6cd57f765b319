// Console lines and start-up shared by both programs: every line reaches standard output at
// once, a keyboard break ends the program with status 255, and files open checked.
#pragma once

#include <cstdio>
#include <string_view>

namespace menu {

// Writes one line to standard output and flushes it; a failure is a fatal write error.
void say(std::string_view line);
// The same for a line made of pieces.
void say(std::string_view a, std::string_view b, std::string_view c = {});

// Ctrl-C (and Ctrl-Break where there is one) ends the program at once: status 255, no message.
void install_break_handler();

// Opens an existing file for reading only; nullptr with errno set on failure. A directory is
// a failure (EISDIR): reading it is never what the user meant.
std::FILE* open_for_reading(const char* path);
// Creates or truncates a file for writing; nullptr with errno set on failure.
std::FILE* create_for_writing(const char* path);

// Prints `message` + path and exits with the system's error number of the failed open.
[[noreturn]] void open_failed(std::string_view message, std::string_view path, int system_error);

}  // namespace menu
