// The base name and the three file paths formed from a program's one argument.
#pragma once

#include <string>
#include <string_view>

namespace menu {

// Drops the extension of the last path component: everything from its last ".", so that
// "main.v2.cmd" names the menu "main.v2". A dot in a directory name stays.
std::string base_name(std::string_view argument);

}  // namespace menu
