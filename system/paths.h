// The base name of a program's argument, and the three file paths formed from it.
#pragma once

#include <string>
#include <string_view>

namespace menu {

// Drops one of the menu's own extensions, ".dis", ".cmd" or ".mnu" in any case, from the end
// of the argument, so that "main.v2.cmd" names the menu "main.v2". Any other argument is the
// base name whole: "main.v2" and "v1.2" stay as they are, so that a dotted name never selects
// another menu's files.
std::string base_name(std::string_view argument);

// The three files of the menu a program's argument names: the base name (base_name()) with
// ".dis", ".cmd" and ".mnu".
struct MenuPaths {
  std::string display;
  std::string command;
  std::string menu;
};
MenuPaths menu_paths(std::string_view argument);

// The menu's own name in a base name: what follows the last '/', '\' or drive's ':', as
// Windows separates a path ("C:\menus\main" is "main").
std::string_view menu_name(std::string_view base);

// True when a menu's name is a program's, "pageweld", "pagesnip" or "pageview" in any case:
// on Windows, typing it in the menu's folder runs the menu's command file instead.
bool named_like_a_program(std::string_view name);

}  // namespace menu
