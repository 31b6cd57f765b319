// Every message the programs print, in one table, and the diagnostics on standard error: one
// line per warning and failure, in the form editors and build tools read
// ("main.cmd:8:3: warning: ..."), after its companion line on standard output, if it has one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace menu {

// Each message's form, "{}" standing for each of its parts in turn.
enum class Message : std::uint8_t {
  // Standard output: the lines of the programs as they always were.
  kNotANumber,
  kNotSupported,
  kBareLf,
  kWeldOpenError,
  kSnipOpenError,
  kRuntimeError,
  kDone,
  kPressAKey,
  // Standard error, after "PROGRAM: ".
  kCannotOpen,
  kCannotCreate,
  kCannotRead,
  kCannotWrite,
  kPartWritten,
  kCannotClose,
  kCannotSync,
  kCannotReplace,
  kNoBaseName,
  kExtraArgument,
  kUnknownOption,
  kUnknownSplitterOption,
  kUtf8AndCp437,
  kWrittenInUtf8,
  kStopped,
  kNamedLikeProgram,
  kTryHelp,
  kStrictFailed,
  kLowerCaseExtension,
  kQuoteTheName,
  kSameFile,
  kEditsKept,
  kOldBytesKept,
  kCannotRemove,
  kCannotSyncDirectory,
  kNoTemporaryDirectory,
  // Standard error, after "PATH:LINE:COLUMN: warning: " or "...: error: ", for the command file.
  kHeaderNotANumber,
  kHeaderDoesNotFit,
  kHeaderLooksLikeEntry,
  kEmptyCommandFile,
  kFunctionNotANumber,
  kFunctionDoesNotFit,
  kValueNotANumber,
  kValueWithoutEquals,
  kDoesNotFit,
  kIndexNotANumber,
  kNoName,
  kNoEquals,
  kNoSlash,
  kControlCharacter,
  kNameAcrossBlank,
  kIndexOutOfRange,
  kNoSuchOption,
  kLongName,
  kFiveRemoved,
  kTooLarge,
  kHeaderTooLarge,
  kHotCut,
  kMisCut,
  kColourAbove15,
  kLineCut,
  kBareLfHere,
  // ... for either text file.
  kBadSequence,
  kLacksCharacter,
  kLooksLikeUtf16,
  kTextCut,
  kTextCutInSequence,
  // ... for the display file.
  kMoreDisplayLines,
  kFewerDisplayLines,
  // Standard error, after "PATH: record N: error: ", for the menu file.
  kShortRecord,
  kColourWritten,
  // The viewer's: after "PROGRAM: " for its command line, after "PATH:LINE:COLUMN: note: " (or
  // "PATH: record N: note: ") for a sequence it does not draw, after "PATH: " for the entries
  // that scroll off its screen.
  kViewUnknownOption,
  kNoValue,
  kBadRows,
  kNotDrawn,
  kEntriesScrollOff,
  kEntryScrollsOff,
  kCount,
};

enum class Stream : std::uint8_t { kOut, kErr };
inline constexpr unsigned kJoiner = 1, kSplitter = 2, kBoth = 3, kViewer = 4, kAll = 7;

struct MessageForm {
  Message id;
  Stream stream;
  unsigned programs;  // kJoiner, kSplitter, kViewer or several: whose manual pages list it
  std::string_view form;
};

// clang-format off
inline constexpr MessageForm kMessages[] = {
    {Message::kNotANumber, Stream::kOut, kJoiner, "WARNING : {} is not a number. Value 0 used."},
    {Message::kNotSupported, Stream::kOut, kJoiner, "WARNING : {} is not supported. Ignoring command."},
    {Message::kBareLf, Stream::kOut, kJoiner | kViewer, "WARNING : {} has a bare LF. Only CR ends a line."},
    {Message::kWeldOpenError, Stream::kOut, kJoiner | kViewer, "Error occred opening : {}"},
    {Message::kSnipOpenError, Stream::kOut, kSplitter | kViewer, "Error occured opening : {}"},
    {Message::kRuntimeError, Stream::kOut, kAll, "Runtime error {} at {}:{}."},
    {Message::kDone, Stream::kOut, kBoth, "Few, its done."},
    {Message::kPressAKey, Stream::kOut, kAll, "Press a key to close this window."},
    {Message::kCannotOpen, Stream::kErr, kAll, "{}: cannot open: {}"},
    {Message::kCannotCreate, Stream::kErr, kAll, "{}: cannot create: {}"},
    {Message::kCannotRead, Stream::kErr, kAll, "{}: cannot read at byte {}: {}"},
    {Message::kCannotWrite, Stream::kErr, kAll, "{}: cannot write at byte {}: {}"},
    {Message::kPartWritten, Stream::kErr, kAll, "the file took only part of what was written"},
    {Message::kCannotClose, Stream::kErr, kAll, "{}: cannot close: {}"},
    {Message::kCannotSync, Stream::kErr, kAll, "{}: cannot sync to its device: {}"},
    {Message::kCannotReplace, Stream::kErr, kAll, "cannot replace the old files by the new ones: {}"},
    {Message::kNoBaseName, Stream::kErr, kAll, "no base name given"},
    {Message::kExtraArgument, Stream::kErr, kAll, "'{}' is an argument too many: one base name is taken"},
    {Message::kUnknownOption, Stream::kErr, kJoiner, "'{}' is not an option: the options are -q, --quiet, --utf8, --cp437, --strict, --help, --version and --, before the base name"},
    {Message::kUnknownSplitterOption, Stream::kErr, kSplitter, "'{}' is not an option: the options are -f, --force, -q, --quiet, --utf8, --cp437, --strict, --help, --version and --, before the base name"},
    {Message::kUtf8AndCp437, Stream::kErr, kAll, "--utf8 and --cp437 exclude each other: give one of them"},
    {Message::kWrittenInUtf8, Stream::kErr, kSplitter, "{}: written in UTF-8{}: as code page 437 bytes it would be read back as {}; --cp437 writes the bytes as they stand"},
    {Message::kStopped, Stream::kErr, kAll, "stopped by error {}"},
    {Message::kNamedLikeProgram, Stream::kErr, kAll, "warning: the menu '{}' is named like a program: typed in its folder, the name runs the menu's command file as a batch file, not the program; give the menu another name"},
    {Message::kTryHelp, Stream::kErr, kAll, "Try '{} --help' for more information."},
    {Message::kStrictFailed, Stream::kErr, kBoth, "{} warning{}; nothing written (--strict)"},
    {Message::kLowerCaseExtension, Stream::kErr, kAll, "{}: note: {} exists: the extensions of the menu's files are lower case (.dis, .cmd, .mnu); rename it {}"},
    {Message::kQuoteTheName, Stream::kErr, kAll, "note: the arguments joined by a blank, '{}', name a menu's file: a name with blanks is one argument, in quotes: \"{}\""},
    {Message::kSameFile, Stream::kErr, kBoth, "{}: cannot create: it is the same file as {}; nothing was written"},
    {Message::kEditsKept, Stream::kErr, kSplitter, "{}: not replaced: it is newer than {} and differs from what the split writes; -f or --force replaces it"},
    {Message::kOldBytesKept, Stream::kErr, kBoth, "{}: its old bytes could not be written back: they are kept in {}"},
    {Message::kCannotRemove, Stream::kErr, kBoth, "{}: cannot remove: {}"},
    {Message::kCannotSyncDirectory, Stream::kErr, kBoth, "{}: cannot sync the directory to its device: {}"},
    {Message::kNoTemporaryDirectory, Stream::kErr, kBoth, "{}: cannot create its new file in TMPDIR {}: {}"},
    {Message::kHeaderNotANumber, Stream::kErr, kJoiner, "the header line's {} '{}' is not a number; stored 0"},
    {Message::kHeaderDoesNotFit, Stream::kErr, kJoiner, "the header line's {} {} does not fit (0..255); stored {}"},
    {Message::kHeaderLooksLikeEntry, Stream::kErr, kJoiner, "the header line holds the option '{}': line 1 is the header (foreground, background, text), the entries start on line 2"},
    {Message::kEmptyCommandFile, Stream::kErr, kJoiner, "the command file is empty: the menu file has no records, not even a header"},
    {Message::kFunctionNotANumber, Stream::kErr, kJoiner, "the function number '{}' is not a number: a number is an optional sign, then decimal digits or '$' and hexadecimal digits"},
    {Message::kFunctionDoesNotFit, Stream::kErr, kJoiner, "the function number {} does not fit (0..255); stored {}"},
    {Message::kValueNotANumber, Stream::kErr, kJoiner, "'{}': the value '{}' is not a number; {} stored 0"},
    {Message::kValueWithoutEquals, Stream::kErr, kJoiner, "'{}' has no '=': its name is read up to the next '=' of the line, as {}, and its value is the whole token, which is not a number; {} stored 0"},
    {Message::kDoesNotFit, Stream::kErr, kJoiner, "'{}': {} does not fit {} ({}..{}); stored {}"},
    {Message::kIndexNotANumber, Stream::kErr, kJoiner, "'{}': the index '{}' of {} is not a number"},
    {Message::kNoName, Stream::kErr, kJoiner, "'{}' has no option name: an option is '/', a name, '=' and a value; the token is skipped"},
    {Message::kNoEquals, Stream::kErr, kJoiner, "'{}' has no '=': an option is '/', a name, '=' and a value; the token is skipped"},
    {Message::kNoSlash, Stream::kErr, kJoiner, "'{}' is read as option '{}', which does not exist: a token's first character is taken for its '/'; the token is skipped"},
    {Message::kControlCharacter, Stream::kErr, kJoiner, "'{}' starts with the control character {}, which is not a blank: it is read as option '{}', which does not exist; the token is skipped"},
    {Message::kNameAcrossBlank, Stream::kErr, kJoiner, "'{}' has no '=': its name is read up to the next '=' of the line, as '{}', which does not exist; the token is skipped"},
    {Message::kIndexOutOfRange, Stream::kErr, kJoiner, "'{}': {} takes an index from 1 to {}, not {}; the token is skipped"},
    {Message::kNoSuchOption, Stream::kErr, kJoiner, "'{}': there is no option {}; the token is skipped"},
    {Message::kLongName, Stream::kErr, kJoiner, "'{}': the option name '{}' is longer than three letters; it is read as {}"},
    {Message::kFiveRemoved, Stream::kErr, kJoiner, "'{}' is read as {}, whose first five characters are removed whatever they are; {} stored '{}'"},
    {Message::kTooLarge, Stream::kErr, kJoiner, "'{}': the value {} is a number too large for any field (-2147483648..2147483647); {} stored 0"},
    {Message::kHeaderTooLarge, Stream::kErr, kJoiner, "the header line's {} {} is a number too large for any field (-2147483648..2147483647); stored 0"},
    {Message::kHotCut, Stream::kErr, kJoiner, "'{}': HOT takes one character; stored '{}', the rest, '{}', is dropped"},
    {Message::kMisCut, Stream::kErr, kJoiner, "'{}': the value has {} characters and MIS holds 135; stored its first 135, up to '{}'"},
    {Message::kColourAbove15, Stream::kErr, kJoiner, "'{}': {} {} is stored, but a colour is 0..15 and a split writes only its low four bits, {}"},
    {Message::kLineCut, Stream::kErr, kJoiner, "the line's options run to {} characters and only the first 4096 are read: the rest is skipped, from '{}' on"},
    {Message::kBareLfHere, Stream::kErr, kJoiner | kViewer, "a bare LF, one not after a CR, is an ordinary character: it ends no line"},
    {Message::kBadSequence, Stream::kErr, kJoiner | kViewer, "{} not {}: the file is read as {} ({}); {}"},
    {Message::kLacksCharacter, Stream::kErr, kJoiner | kViewer, "the character {} is not in code page 437: the file is read as {} ({}); {}"},
    {Message::kLooksLikeUtf16, Stream::kErr, kJoiner | kViewer, "every second byte of the first line is 00: the file looks like UTF-16 without a mark, and is not read as UTF-16; save it with a mark, or as UTF-8"},
    {Message::kTextCut, Stream::kErr, kJoiner, "the text has {} characters and a menu line holds 135: stored its first 135, up to '{}'"},
    {Message::kTextCutInSequence, Stream::kErr, kJoiner, "the text has {} characters and a menu line holds 135: stored its first 135, up to '{}', which cuts the escape sequence '{}': it then runs into the next line on the screen"},
    {Message::kMoreDisplayLines, Stream::kErr, kJoiner, "the display file has lines past the last entry: lines {} to {} are dropped"},
    {Message::kFewerDisplayLines, Stream::kErr, kJoiner, "the display file has no line for this entry, entry {} of {}: it and the entries after it get the text ';'"},
    {Message::kShortRecord, Stream::kErr, kSplitter | kViewer, "the file holds only {} of this record's 464 bytes; a menu file is whole records"},
    {Message::kColourWritten, Stream::kErr, kSplitter, "{} {} is written as its low four bits, {}: joined again, the entry gets {}"},
    {Message::kViewUnknownOption, Stream::kErr, kViewer, "'{}' is not an option: the options are -q, --quiet, --utf8, --cp437, --plain, --list, --rows N, --html FILE, --png FILE, --help, --version and --, before the name"},
    {Message::kNoValue, Stream::kErr, kViewer, "'{}' takes a value, the next argument, and none follows"},
    {Message::kBadRows, Stream::kErr, kViewer, "'--rows {}': a screen has 25, 43 or 50 rows"},
    {Message::kNotDrawn, Stream::kErr, kViewer, "{} is not drawn"},
    {Message::kEntriesScrollOff, Stream::kErr, kViewer, "entries {}-{} scroll off a {}-row screen"},
    {Message::kEntryScrollsOff, Stream::kErr, kViewer, "entry {} scrolls off a {}-row screen"},
};
// clang-format on

constexpr bool messages_in_order() {
  std::size_t i = 0;
  for (const MessageForm& m : kMessages) {
    if (static_cast<std::size_t>(m.id) != i++) {
      return false;
    }
  }
  return i == static_cast<std::size_t>(Message::kCount);
}
static_assert(messages_in_order(), "kMessages holds every Message once, in the enum's order");

// The form with each "{}" replaced by the next of `parts`.
std::string compose(Message message, std::initializer_list<std::string_view> parts);

// The line on standard output.
void say(Message message, std::initializer_list<std::string_view> parts = {});
// The same for a form with one part that quotes text of a file (code page 437 bytes, quoted as
// quoted() gives them): the line is said in three pieces, the text before the part, the part
// and the text after it.
void say_quoting(Message message, std::string_view text);

// Where a diagnostic points: a position in a text file (line and column 1-based), a record of a
// menu file (1-based, the header record being 1), or the path alone.
struct Place {
  std::string_view path;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t record = 0;
};

enum class Kind : std::uint8_t { kWarning, kError, kNote };

// "PATH:LINE:COLUMN: warning: " (or "PATH: record N: error: ", "...: note: ") and the message.
std::string diagnostic(const Place& place, Kind kind, Message message,
                       std::initializer_list<std::string_view> parts = {});
// "PROGRAM: " and the message.
std::string program_diagnostic(Message message, std::initializer_list<std::string_view> parts = {});

// Writes a diagnostic line to standard error; each warning is counted.
void tell(const Place& place, Kind kind, Message message,
          std::initializer_list<std::string_view> parts = {});
void tell_program(Message message, std::initializer_list<std::string_view> parts = {});

// Counts a warning said otherwise than by tell() (a line after "PROGRAM: ").
void count_warning();
// How many warnings the run has said so far.
std::uint64_t warnings_said();

// The program's name in diagnostics ("pageweld"), set at start-up.
void set_program_name(std::string_view name);
const std::string& program_name();

// The system's text for an error number ("Permission denied"; on Windows "Access is denied.").
std::string error_text(int system_error);

// A text of a file quoted in a diagnostic, as quoted() gives it (code page 437, or UTF-8 with
// --utf8), control characters written \t, \r, \n or \xHH.
std::string printable(std::string_view text);

}  // namespace menu
