// The reporter: what a reader found that is not as written, said for it. The readers hand over
// the message, its parts and the column; the reporter makes the lines and writes them, each
// standard-output line before its companion on standard error, to the streams it was made for:
// the console for the programs, a list of kept lines for the tests and fuzz targets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "system/diagnostics.h"

namespace menu {

// What the part of a standard-output line is: text of a file (code page 437 bytes, quoted as
// quoted() gives them) or a name the program holds in UTF-8 (a path).
enum class PartText : std::uint8_t { kFileText, kName };

class Reporter {
 public:
  // Where the first character of the text being read stands: its path, line and column.
  Place line;

  // The standard-output line of `message`, a form with one part.
  void say(Message message, std::string_view part, PartText what = PartText::kFileText);
  // A diagnostic at the character `index` of the text being read (0 for its first).
  void warn(std::size_t index, Message message, std::initializer_list<std::string_view> parts);
  // A diagnostic at `place`.
  void tell(const Place& place, Kind kind, Message message,
            std::initializer_list<std::string_view> parts = {});

 protected:
  Reporter() = default;
  ~Reporter() = default;
  Reporter(const Reporter&) = default;
  Reporter& operator=(const Reporter&) = default;

 private:
  virtual void put_out(Message message, std::string_view part, PartText what) = 0;
  virtual void put_err(Kind kind, std::string_view line) = 0;
};

// The programs' reporter: standard output through say_quoting() and say(), standard error
// through say_on_stderr(), each warning counted for warnings_said().
class ConsoleReporter final : public Reporter {
 private:
  void put_out(Message message, std::string_view part, PartText what) override;
  void put_err(Kind kind, std::string_view line) override;
};

// The console's reporter, for a reader given no other.
Reporter& console_reporter();

// A reporter that keeps the lines, in the order said, with the stream of each: the lines of
// standard output as the console's bytes would be (file text as quoted() gives it).
class KeptLines final : public Reporter {
 public:
  struct Line {
    Stream stream;
    std::string text;
  };
  std::vector<Line> lines;
  std::uint64_t warnings = 0;

  // The lines of one stream, each ended by "\n", as the stream would hold them.
  std::string of(Stream stream) const;
  void clear() {
    lines.clear();
    warnings = 0;
  }

 private:
  void put_out(Message message, std::string_view part, PartText what) override;
  void put_err(Kind kind, std::string_view line) override;
};

}  // namespace menu
