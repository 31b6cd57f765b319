// Composing messages from their forms, and the diagnostic lines on standard error.
#include "system/diagnostics.h"

#include "system/console.h"
#include "system/platform.h"

namespace menu {
namespace {

// Turns table forms and their parts into finished strings and passes them to the console
// functions. compose() fills a form, diagnostic() and program_diagnostic() put a place or the
// program's name before it, and the say and tell functions send the result out. The name below is
// shared state, so it has to be set before the first line that carries it.
std::string program_name = "pageweld";

}  // namespace

std::string compose(Message message, std::initializer_list<std::string_view> parts) {
  const std::string_view form = kMessages[static_cast<std::size_t>(message)].form;
  std::string line;
  line.reserve(form.size() + 64);
  const std::string_view* part = parts.begin();
  for (std::size_t i = 0; i < form.size(); ++i) {
    // Parts are copied without being scanned, so a "{}" inside a file name stays as it is. A pair
    // with no part left vanishes, and surplus parts are ignored.
    if (form[i] == '{' && i + 1 < form.size() && form[i + 1] == '}') {
      if (part != parts.end()) {
        line += *part++;
      }
      ++i;
    } else {
      line += form[i];
    }
  }
  return line;
}

void say(Message message, std::initializer_list<std::string_view> parts) {
  say(std::string_view(compose(message, parts)));
}

void say_quoting(Message message, std::string_view text) {
  const std::string_view form = kMessages[static_cast<std::size_t>(message)].form;
  const std::size_t part = form.find("{}");
  if (part == std::string_view::npos) {
    say(form);
    return;
  }
  // For "WARNING : {} is not a number..." the pair is at 10, so the pieces are form[0..9], the
  // text, and the form from 12 on.
  say_quoting(form.substr(0, part), text, form.substr(part + 2));
}

std::string diagnostic(const Place& place, Kind kind, Message message,
                       std::initializer_list<std::string_view> parts) {
  std::string line(place.path);
  // Lines count from 1, so 0 means no position; a line takes precedence over a record.
  if (place.line != 0) {
    line += ':';
    line += std::to_string(place.line);
    line += ':';
    line += std::to_string(place.column);
  } else if (place.record != 0) {
    line += ": record ";
    line += std::to_string(place.record);
  }
  // Indexed by Kind's value: keep the order of its enumerators.
  constexpr std::string_view kKinds[] = {": warning: ", ": error: ", ": note: "};
  line += kKinds[static_cast<std::size_t>(kind)];
  line += compose(message, parts);
  return line;
}

std::string program_diagnostic(Message message, std::initializer_list<std::string_view> parts) {
  return program_name + ": " + compose(message, parts);
}

void tell(const Place& place, Kind kind, Message message,
          std::initializer_list<std::string_view> parts) {
  say_on_stderr(diagnostic(place, kind, message, parts));
}

void tell_program(Message message, std::initializer_list<std::string_view> parts) {
  say_on_stderr(program_diagnostic(message, parts));
}

void set_program_name(std::string_view name) { program_name = name; }

std::string error_text(int system_error) {
  if (system_error == 0) {
    return "the system gave no reason";
  }
  return platform::error_text(system_error);
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : quoted(text)) {
    // Where char is signed, bytes from 128 up would otherwise be negative and pass for control
    // characters below.
    const auto u = static_cast<unsigned char>(c);
    if (u == '\t') {
      out += "\\t";
    } else if (u == '\r') {
      out += "\\r";
    } else if (u == '\n') {
      out += "\\n";
    } else if (u < 32 || u == 127) {
      out += "\\x";
      // High four bits first: 27 gives digits 1 and 11, so "\x1B".
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace menu
