// The base name of a program's one argument, from which its three file paths are formed.
#pragma once

#include <string>
#include <string_view>

namespace menu {

// Drops the extension of the last path component: everything from the first "." after the
// last "/" or "\". A dot in a directory name stays, so no unrelated file is ever opened.
std::string base_name(std::string_view argument);

}  // namespace menu
