// Base names: one of the menu's own extensions (.dis, .cmd, .mnu, any case) is dropped from the
// end, nothing else.
#include "system/paths.h"

#include <tuple>

#include "gtest/gtest.h"

namespace menu {
namespace {

// Each row is compared by exact equality, so the directory part must come back with its separators
// and dots untouched: a.b/c\d.e stays whole, and a/b.MNU/c keeps .MNU because it is not at the
// end. Only one extension goes, so main.cmd.dis gives main.cmd. A name that is nothing but an
// extension becomes empty: dir/.mnu gives dir/.
TEST(BaseName, DropsOnlyAMenuExtensionAtTheEnd) {
  // Argument first, expected base name second. The views point at string literals, which outlive
  // the loop.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"MAIN", "MAIN"},
      {"MAIN.MNU", "MAIN"},
      {"MAIN.CMD", "MAIN"},
      {"menu.old.mnu", "menu.old"},
      {"menus/main.v2.cmd", "menus/main.v2"},
      {"MAIN.Dis", "MAIN"},
      {"main.v2", "main.v2"},
      {"main.v2.cmd", "main.v2"},
      {"main.cmd.dis", "main.cmd"},
      {"v1.2", "v1.2"},
      {"a/.b", "a/.b"},
      {"MAIN.", "MAIN."},
      {"main.txt", "main.txt"},
      {"main.mn", "main.mn"},
      {"mnu", "mnu"},
      {"main_mnu", "main_mnu"},
      {"a.b\\c.d.e", "a.b\\c.d.e"},
      {"C:\\MENUS\\MAIN.MNU", "C:\\MENUS\\MAIN"},
      {"C:\\MY.DIR\\MAIN", "C:\\MY.DIR\\MAIN"},
      {".\\MAIN", ".\\MAIN"},
      {"./menus/main.cmd", "./menus/main"},
      {"../my.menus/main", "../my.menus/main"},
      {"a.b/c\\d.e", "a.b/c\\d.e"},
      {"a/b.MNU/c", "a/b.MNU/c"},
      {"dir/.mnu", "dir/"},
      {"", ""},
      {".mnu", ""},
      {std::string_view(
           "x/"
           "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890.mnu"),
       "x/0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"},
  };
  for (const auto& [argument, base] : cases) {
    // Names the row in a failure message; the quotes keep the empty argument visible. EXPECT_EQ
    // does not stop the test, so later rows still run.
    SCOPED_TRACE(testing::Message() << "argument '" << argument << "'");
    EXPECT_EQ(base_name(argument), base);
  }
}

// A menu named like a program: its last component, after any separator Windows has, is one of
// the three program names in any case; a longer or shorter name, or one in a folder named so,
// is not.
TEST(MenuPaths, AreTheBaseNameWithEachExtension) {
  const MenuPaths paths = menu_paths("menus/Main.v2.CMD");
  EXPECT_EQ(paths.display, "menus/Main.v2.dis");
  EXPECT_EQ(paths.command, "menus/Main.v2.cmd");
  EXPECT_EQ(paths.menu, "menus/Main.v2.mnu");
  EXPECT_EQ(menu_paths("v1.2").menu, "v1.2.mnu");
}

TEST(MenuName, IsNamedLikeAProgramOnlyWhenItsLastComponentIsOne) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"pageweld", "pageweld", true},
      {"PAGESNIP", "PAGESNIP", true},
      {"PageView", "PageView", true},
      {"C:\\menus\\pagesnip", "pagesnip", true},
      {"C:pageweld", "pageweld", true},
      {"menus/PAGEWELD", "PAGEWELD", true},
      {"main", "main", false},
      {"pageweld2", "pageweld2", false},
      {"pagewel", "pagewel", false},
      {"pageweld.v2", "pageweld.v2", false},
      {"pageweld\\main", "main", false},
      {"dir/", "", false},
      {"", "", false},
  };
  for (const auto& [base, name, like_a_program] : cases) {
    SCOPED_TRACE(testing::Message() << "base name '" << base << "'");
    EXPECT_EQ(menu_name(base), name);
    EXPECT_EQ(named_like_a_program(menu_name(base)), like_a_program);
  }
}

}  // namespace
}  // namespace menu
