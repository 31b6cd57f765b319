// The console's reporter and the reporter that keeps its lines.
#include "system/reporter.h"

#include "system/console.h"

namespace menu {

void ConsoleReporter::put_out(Message message, std::string_view part, PartText what) {
  if (what == PartText::kFileText) {
    say_quoting(message, part);
  } else {
    menu::say(message, {part});
  }
}

void ConsoleReporter::put_err(Kind kind, std::string_view line) {
  if (kind == Kind::kWarning) {
    count_warning();
  }
  say_on_stderr(line);
}

Reporter& console_reporter() {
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
