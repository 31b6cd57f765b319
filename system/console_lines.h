// The bytes of the console lines on their way to standard output and standard error: held and
// written a buffer at a time once a program has started, so that a run with a warning on every
// entry costs a write() per buffer, not one per line.
//
// What reaches each stream, and in which order, is what a write of every line as it was said
// would give:
// - a terminal (or a stream the system cannot tell apart from one) gets each line as it ends:
//   people watch it;
// - when both streams are one file (2>&1, or the same file opened twice), a line for one stream
//   is written only after every line held for the other, so that the file holds them in the
//   order said; where both share one offset (2>&1) or every write goes to the file's end, one
//   buffer holds the lines of both, in order;
// - everything held is written before any exit (every one goes through system/fatal), before a
//   console window is held open, and before a writer of the programs writes its bytes to a file
//   (which may be the console itself, or a pipe someone reads).
// A keyboard break or a request to end writes the whole lines held, and nothing of a line not
// yet ended, before the program ends (where the system stops the program in its tracks, as a
// signal does on POSIX systems; see on_signal()).
// The failures of these writes are left alone, as they always were: a full or closed standard
// output must not change a conversion's outcome.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace menu {

// From now on the lines are held. Until it is called (unit tests and fuzz targets, which read
// what the programs print in process) each piece is written at once, the line flushed at its
// end. Decides, once, whether each stream is a terminal and how the two share a file.
void hold_console_lines();

// A piece of a line for `stream` (stdout or stderr), and the end of the line.
void put_console(std::FILE* stream, std::string_view bytes);
void end_console_line(std::FILE* stream);

// Writes every line held, each stream's in turn as its lines were said.
void write_held_lines();

// For a signal handler: the bytes of the whole lines held for standard output (`index` 0) or
// standard error (1), which it may write with the system's own write() and nothing else.
struct HeldLines {
  const char* bytes;
  std::size_t size;
  int descriptor;  // 1 or 2
};
HeldLines held_lines(int index);

}  // namespace menu
