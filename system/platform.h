// What the programs need of the operating system, behind one interface with one implementation
// per system (platform_posix.cc, ...). Paths are UTF-8; an error is a system error number
// (errno style), 0 meaning none.
//
// An output file is replaced whole or not at all: open_output() gives a stream into a new
// temporary file beside the file the system opened for the path, and commit_outputs() renames
// every such file onto its target once all are complete; a fatal stop or an ending signal
// removes them instead (discard_outputs()), and every existing output is left as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace menu::platform {

// Called first in main: opens the null device on any of the standard descriptors that is
// closed, so that no file the program opens takes its place; makes writes to a closed pipe and
// past the file-size limit fail (EPIPE, EFBIG) instead of ending the program; and makes a
// keyboard break (Ctrl-C) remove every temporary output and end the program at once with
// status 255, printing nothing of its own (on POSIX systems the whole console lines held are
// written first, as they would have been already had each been written as it ended; see
// console_lines.h). A request to end (SIGTERM, SIGHUP, SIGQUIT; on Windows the
// console's close, logoff and shutdown events) removes them too, and then ends the program as
// it would have ended it.
void start_up();

// Makes main's arguments UTF-8: on Windows they are read again from the wide command line, so
// that a name holds every character the system allows whatever the code page; elsewhere they
// stay as they are.
void utf8_arguments(int& argc, char**& argv);

// Opens an existing file for reading; nullptr with `error` set on failure. A directory is a
// failure (EISDIR).
std::FILE* open_input(const std::string& path, int& error);

// True, with its size, when an open stream reads a regular file.
bool regular_file_size(std::FILE* file, std::uint64_t& size);

// Opens an output for writing. The system opens the file the path names, through symbolic
// links with its own checks, for writing and without truncating it; a missing file (or the
// missing end of a link) is created by the system, and removed again if the run fails. For a
// regular file the stream writes a new temporary file, under an unpredictable name, in the
// directory whose entry names the opened file; it takes the old file's permission bits (and,
// where the process may, its owner and group). Where that directory refuses a new file, the
// stream writes a temporary file in the system's temporary directory instead, copied over the
// opened file in place only once complete. A file that is not a regular one (a device, a FIFO)
// is written in place. nullptr with `error` set on failure: an existing file the process may
// not write, a link the system will not follow, or a temporary file that cannot be made in a
// directory that allows one.
std::FILE* open_output(const std::string& path, int& error);

// Writes up to n bytes to an output stream without a buffer of its own: the count stored, and
// in `error` the error number of a write that stored less (0 when the system named none).
std::size_t write_bytes(std::FILE* file, const void* data, std::size_t n, int& error);

// Makes what has been written to an output stream durable (fsync); 0, or the error number.
// A device or a pipe, which cannot be synced, counts as synced, as does a stream with no file
// descriptor beneath it.
int sync_output(std::FILE* file);

// Which file an open stream reads, or, for a stream open_output() gave, the file it replaces:
// device and inode (on Windows the volume's serial number and the file's index there). Known
// only for a regular file, so that two devices or FIFOs are never taken for one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool known = false;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity_of(std::FILE* file);

// Asks that the output `output` not be replaced when the file it replaces was modified later
// than the file `source` reads and its bytes differ from the new ones: an author's edits of a
// text file made from that source. Called while both are open.
void keep_edits(std::FILE* output, std::FILE* source);

// Why commit_outputs() replaced nothing: the error number, the output (0-based, in the order
// opened) whose step failed, and, where the old bytes of an output written in place could not
// be written back, the file that holds them (left for the user).
struct CommitFailure {
  int error = 0;
  std::size_t output = 0;
  bool edited = false;  // the output holds edits later than its source: nothing was replaced
  std::string kept;
};
// What a successful commit could not do, to be told on standard error: a file it could not
// remove (`left`), or a directory it could not sync (`unsynced`, with its error number).
struct CommitNotes {
  std::string left;
  int left_error = 0;
  std::string unsynced;
  int unsynced_error = 0;
};

// Replaces every output by its temporary file, once all of them are closed: all of them or
// none (see outputs.cc for the order of the steps). An output whose bytes equal those of the
// file it replaces leaves that file in place and only marks it modified now. An ending signal
// waits until all are replaced. `failure.error` is 0 on success; whatever the outcome, no
// temporary file is left, nor an output this run created when it failed.
CommitFailure commit_outputs(CommitNotes& notes);

// Removes every temporary output not yet renamed, whose streams may still be open (a fatal
// stop closes no file), and every output the run created. Only calls that are safe in a signal
// handler. The name of a file that could not be removed is then told by left_after_discard().
void discard_outputs();
// After discard_outputs(): a file it could not remove, or "" (its error number in `error`).
std::string left_after_discard(int& error);

// The directory in which the last failed open_output() could not make its temporary file,
// when that was what failed ("" otherwise): the system's temporary directory, named as the
// user set it (TMPDIR=/nonexistent).
std::string failed_temporary_directory();

// How the bytes of a piece of a console line are read: names of files are UTF-8 inside the
// programs, text quoted from a command file is code page 437 bytes, and a diagnostic holds
// both (UTF-8 where its bytes are UTF-8, code page 437 bytes elsewhere).
enum class TextBytes { kUtf8, kCodePage437, kMixed };
struct LinePiece {
  std::string_view bytes;
  TextBytes kind;
};

// When `stream` (standard output or standard error) is a console that takes characters rather
// than bytes (a Windows console), writes the pieces and a line end to it as characters, so that
// every name and quoted text reads right whatever the console's code page, and returns true; a
// console that refuses them changes nothing. Otherwise (a file, a pipe, and always on other
// systems) writes nothing and returns false: the caller writes the bytes as they are.
bool write_console_line(std::FILE* stream, std::span<const LinePiece> pieces);

// True when `stream` is a terminal (on Windows, a character device: a console, or NUL), which
// people watch: its lines are written as they end.
bool is_terminal(std::FILE* stream);

// How standard output and standard error share a file: not at all, or not as far as the system
// tells (kApart); one file, each stream with an offset of its own (kSameFile: the same file
// opened twice); one file through one offset, or one whose every write goes to its end
// (kOneOffset: 2>&1, a pipe, a file opened for appending), where writing the bytes of both
// through either gives the file the same bytes.
enum class Sharing { kApart, kSameFile, kOneOffset };
Sharing standard_streams_sharing();

// The system's own text for an error number: on Windows that of the Windows error the failure
// came with, in the user's language ("The system cannot find the file specified."); elsewhere
// the C library's ("No such file or directory").
std::string error_text(int system_error);

// True where a menu's command file is a program to the system: Windows runs NAME.cmd as a batch
// file when it is opened in Explorer or when NAME is typed in its folder.
bool command_files_run();

// When the program's console window is its own, opened for it alone (it was started from
// Explorer, by a double-click or by dropping a file on it), writes `prompt` to it and waits for
// a key, so that its lines can be read before the window closes. Started from a command prompt
// or a script, with a standard stream redirected, and always on other systems, does nothing.
void hold_own_window(std::string_view prompt);
// True when what is written to `stream` may hold the colour sequences of a terminal (ESC [ ...
// m): a file, a pipe or a terminal. A Windows console is switched to take them (its virtual-
// terminal mode); false for one that cannot be, which is then given plain lines.
bool takes_colour_sequences(std::FILE* stream);

// A piece of a console line in one of the PC's 16 colours: UTF-8, and its colours as the PC's
// attribute byte (background times 16 plus foreground; blink is not kept).
struct ColouredPiece {
  std::string_view utf8;
  std::uint8_t attribute;
};
// For a console that takes no colour sequences: writes the pieces and a line end to it as
// characters, each in its colours (the console's own attributes), and gives the console its
// colours back after; returns true. False, writing nothing, where `stream` is not such a
// console (and always on other systems).
bool write_console_coloured_line(std::FILE* stream, std::span<const ColouredPiece> pieces);

// True when a failed write's error number means the file or the device had no more room
// (a full device, a quota, the file-size limit), and for 0: a write that stored less than it
// was given without the system naming a reason.
bool is_lack_of_room(int system_error);

}  // namespace menu::platform
