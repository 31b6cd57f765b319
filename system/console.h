// Console lines and start-up shared by both programs: every line reaches its stream in the
// order said (held a buffer at a time but to a terminal: see console_lines.h), a keyboard break
// ends the program with status 255, and files open checked.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "system/command_line.h"
#include "system/diagnostics.h"

namespace menu {

// Writes one line to standard output (console_lines.h says when its bytes go). A console
// that takes no output (closed, full, a pipe nobody reads) changes nothing: the conversion
// goes on as it would.
void say(std::string_view line);
// The same for a line made of pieces; `b` is UTF-8 (a path, as the programs hold paths).
void say(std::string_view a, std::string_view b, std::string_view c = {});
// The same for a line that quotes text of a command file: `text` is code page 437 bytes,
// written as they are or, after quote_in_utf8(), as their UTF-8. Written to a file or a pipe,
// every line is its bytes; a Windows console is given characters, so that both kinds of text
// read right whatever its code page.
void say_quoting(std::string_view a, std::string_view text, std::string_view c);
// Lines, each as say() writes it.
void say(std::span<const std::string_view> lines);
// A line that -q (--quiet) leaves out: the banner and the final line of a conversion.
void say_unless_quiet(std::string_view line);
void say_unless_quiet(Message message);

// Writes one line to standard error, after everything said on standard output; its failures
// are left alone as say()'s are. A Windows console is given its characters: UTF-8 where its
// bytes are UTF-8 (names, text quoted under --utf8), code page 437 elsewhere.
void say_on_stderr(std::string_view line);

// Text of a file quoted in a message: its code page 437 bytes as they are, or their UTF-8 once
// quote_in_utf8() has been called (the joiner's --utf8). The view lasts until the next call.
void quote_in_utf8();
std::string_view quoted(std::string_view text);

// First thing in main. Makes the standard descriptors, a closed pipe and the file-size limit
// safe, and Ctrl-C (and Ctrl-Break where there is one) end the program at once: status 255, no
// message, no temporary file left. Then reads the command line: for a conversion prints the
// banner (unless quiet) and returns its options and base-name argument; for help prints
// `usage` and exits 0, for the version prints the banner and exits 0. No argument at all
// prints `usage`, says so on standard error and exits 2; any other usage error is a
// usage_failure(). The banner's first word, in lower case,
// names the program in diagnostics. On Windows, a menu named like a program is warned of on
// standard error (see named_like_a_program()), and the conversion goes on.
CommandLine start_program(int argc, char** argv, std::string_view banner,
                          std::span<const std::string_view> usage);

// When the program's console window is its own (started from Explorer), says "Press a key to
// close this window." and waits for a key; else nothing. Runs at every exit once the program
// has started, and before a fatal stop's exit.
void hold_own_window();

// A program's own command line: its banner, usage text and options, the message for an option
// it does not know, and whether a conversion starts with the banner.
struct Program {
  std::string_view banner;
  std::span<const std::string_view> usage;
  std::span<const OptionSpelling> options = kOptionSpellings;
  Message unknown_option = Message::kUnknownOption;
  bool banner_first = true;
};
CommandLine start_program(int argc, char** argv, const Program& program);

// A usage error of a command line that has arguments: the banner (for a program whose
// conversion starts with it), then on standard error "PROGRAM: " and why, a hint where one
// helps, and "Try 'PROGRAM --help' for more information."; status 2.
[[noreturn]] void usage_failure(Message message, std::initializer_list<std::string_view> parts);

// The end of a conversion whose outputs are all closed. With --strict and a warning said, no
// output is replaced and no new one is left: "PROGRAM: N warnings; nothing written (--strict)"
// on standard error, status kStrictStatus. Otherwise the outputs are replaced
// (commit_outputs()) and the final line is said unless quiet.
inline constexpr int kStrictStatus = 1;
void finish_conversion(const Options& options);

// From now on the lines say() writes go to standard error, in their order with the
// diagnostics: for a program whose standard output is what it makes (the viewer's drawing).
void say_on_stderr_from_now_on();

// Opens an existing file for reading only. On failure removes every temporary output, prints
// `open_error` with the path, then "PROGRAM: PATH: cannot open: " and the system's text for the
// error on standard error, and exits with the system's error number of the failed open; a
// directory is a failure (EISDIR), since reading it is never what the user meant.
std::FILE* open_for_reading(const std::string& path, Message open_error);
// A file the program has open, with its path.
struct OpenFile {
  std::FILE* file;
  std::string_view path;
};

// Opens an output, or fails as open_for_reading does. What is written replaces the file only
// at commit_outputs(); a fatal stop leaves the file as it was (see platform.h for the files,
// devices and FIFOs written in place). Its standard-error line says "cannot create". An output
// that is one of the files `opened` (an input, or another output, through a link or a second
// name) is refused before anything is written: EINVAL, and a line that names both.
std::FILE* create_for_writing(const std::string& path, Message open_error,
                              std::initializer_list<OpenFile> opened = {});
// Keeps the text file `output` as it is when it was modified after the file `source` and
// differs from what is written to it: commit_outputs() then replaces nothing and fails with
// EEXIST and the output's open error.
void keep_edits(std::FILE* output, const OpenFile& source);
// Replaces every output by what was written to it, once all are closed; a failure is fatal.
void commit_outputs();

}  // namespace menu
