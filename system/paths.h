// The base name of a program's argument, from which its three file paths are formed.
#pragma once

#include <string>
#include <string_view>

namespace menu {

// Drops one of the menu's own extensions, ".dis", ".cmd" or ".mnu" in any case, from the end
// of the argument, so that "main.v2.cmd" names the menu "main.v2". Any other argument is the
// base name whole: "main.v2" and "v1.2" stay as they are, so that a dotted name never selects
// another menu's files.
std::string base_name(std::string_view argument);

}  // namespace menu
