// The console's reporter and the reporter that keeps its lines.
#include "system/reporter.h"

#include "system/console.h"

namespace menu {

void Reporter::say(Message message, std::string_view part, PartText what) {
  put_out(message, part, what);
}

void Reporter::warn(std::size_t index, Message message,
                    std::initializer_list<std::string_view> parts) {
  // A copy takes the offset, so line keeps pointing at the first character and later warnings
  // count from there: column 5 with index 3 gives 8, and line stays at 5.
  Place place = line;
  place.column += index;
  tell(place, Kind::kWarning, message, parts);
}

void Reporter::tell(const Place& place, Kind kind, Message message,
                    std::initializer_list<std::string_view> parts) {
  put_err(kind, diagnostic(place, kind, message, parts));
}

void ConsoleReporter::put_out(Message message, std::string_view part, PartText what) {
  if (what == PartText::kFileText) {
    say_quoting(message, part);
  } else {
    menu::say(message, {part});
  }
}

void ConsoleReporter::put_err(Kind kind, std::string_view line) {
  // Diagnostics of other kinds are written too, but leave the count alone.
  if (kind == Kind::kWarning) {
    count_warning();
  }
  say_on_stderr(line);
}

Reporter& console_reporter() {
  // Built on the first call and shared by every caller, so a line set by one reader stays until it
  // is set again.
  static ConsoleReporter reporter;
  return reporter;
}

void KeptLines::put_out(Message message, std::string_view part, PartText what) {
  lines.push_back(
      {Stream::kOut, compose(message, {what == PartText::kFileText ? quoted(part) : part})});
}

void KeptLines::put_err(Kind kind, std::string_view line) {
  if (kind == Kind::kWarning) {
    ++warnings;
  }
  lines.push_back({Stream::kErr, std::string(line)});
}

// Lines kept as out "a", err "b", out "c" give "a\nc\n" for kOut; a stream with none gives an
// empty string.
std::string KeptLines::of(Stream stream) const {
  std::string text;
  for (const Line& kept : lines) {
    if (kept.stream == stream) {
      text += kept.text;
      text += '\n';
    }
  }
  return text;
}

}  // namespace menu
