// Base name of a menu argument.
#include "formats/paths.h"

namespace menu {

std::string base_name(std::string_view argument) {
  const std::size_t last_separator = argument.find_last_of("/\\");
  const std::size_t component = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  const std::size_t dot = argument.rfind('.');
  // In "a.b/main" the last dot is at 1 and the component starts at 4, so nothing is dropped. For
  // ".cmd" the result is empty.
  const bool has_extension = dot != std::string_view::npos && dot >= component;
  return std::string(argument.substr(0, has_extension ? dot : argument.size()));
}

}  // namespace menu
