// Base name of a menu argument, and the menu's three file paths.
#include "system/paths.h"

namespace menu {
namespace {

constexpr std::string_view kExtensions[] = {".dis", ".cmd", ".mnu"};

// True when `a` and `b`, of the same length, differ at most in the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != b[i]) {
      return false;
    }
  }
  return true;
}

constexpr std::string_view kProgramNames[] = {"pageweld", "pagesnip", "pageview"};

}  // namespace

MenuPaths menu_paths(std::string_view argument) {
  const std::string base = base_name(argument);
  return {base + ".dis", base + ".cmd", base + ".mnu"};
}

std::string_view menu_name(std::string_view base) {
  const std::size_t separator = base.find_last_of("/\\:");
  return separator == std::string_view::npos ? base : base.substr(separator + 1);
}

bool named_like_a_program(std::string_view name) {
  for (const std::string_view program : kProgramNames) {
    if (name.size() == program.size() && same_ignoring_case(name, program)) {
      return true;
    }
  }
  return false;
}

std::string base_name(std::string_view argument) {
  for (const std::string_view extension : kExtensions) {
    if (argument.size() >= extension.size() &&
        same_ignoring_case(argument.substr(argument.size() - extension.size()), extension)) {
      return std::string(argument.substr(0, argument.size() - extension.size()));
    }
  }
  return std::string(argument);
}

}  // namespace menu
