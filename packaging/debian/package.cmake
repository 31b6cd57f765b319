# Installation on Linux and the Debian package, included by the top-level CMakeLists.txt. The
# programs go to bin/ (its install(TARGETS)); the manual pages, the README and the example
# menus go where man(1) and a user look for them. `cpack -G DEB` in the build directory packs the
# same tree under /usr.
install(FILES docs/pageweld.1 docs/pagesnip.1 DESTINATION share/man/man1)
if(MENU_BUILD_VIEWER)
  install(FILES docs/pageview.1 DESTINATION share/man/man1)
  # The licence of the console fonts whose glyphs pageview draws with.
  install(FILES ${MENU_FONT_LICENCE} DESTINATION share/doc/pageweld)
endif()
install(FILES docs/pagemenu.5 DESTINATION share/man/man5)
install(FILES README.md LICENSE DESTINATION share/doc/pageweld)
# Only the text files: a menu file joined in the source tree is not part of the examples.
install(DIRECTORY examples/ DESTINATION share/doc/pageweld/examples
        FILES_MATCHING PATTERN "*.dis" PATTERN "*.cmd")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pageweld)
set(CPACK_PACKAGE_VENDOR "pageweld developers")
set(CPACK_PACKAGE_CONTACT "pageweld developers <pageweld@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "join, split and view the menu files of a text-mode host menu system")
# Lines of at most 79 characters: the package manager shows them as they stand.
set(CPACK_PACKAGE_DESCRIPTION
    "pageweld joins a display file (.dis) and a command file (.cmd) into the
binary menu file (.mnu) of a text-mode host menu system; pagesnip splits a
menu file back into the two text files, in a form that pageweld joins into
the same bytes again; pageview draws a menu as the screen shows it, in the
terminal, as a web page or as a picture. All are small console programs
with one argument, the menu's base name.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: computed from the programs' shared libraries: none for static-pie programs
# (MENU_STATIC_PIE), libc6 without it, and libstdc++6 and libgcc-s1 too when
# MENU_STATIC_RUNTIME is OFF.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian's policy beyond the installed tree: compressed manual pages, changelog.gz and the
# machine-readable copyright file made from LICENSE (pre_build.cmake, run by cpack).
configure_file(packaging/debian/changelog.in packaging/changelog @ONLY)
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${license}")
set(copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license " ${license}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pageweld

Files: *
Copyright: ${copyright}
License: Expat
${license}
")
if(MENU_BUILD_VIEWER)
  file(APPEND ${PROJECT_BINARY_DIR}/packaging/copyright "
Files: usr/bin/pageview
Copyright: 2000, 2001 Dmitry Bolkhovityanov, and the others named in
 /usr/share/doc/pageweld/console-font-copyright.txt
License: console-setup-fonts
 The glyphs pageview draws its pictures with come from the console fonts
 of Debian's console-setup-linux. Their copyright and licence terms are
 in /usr/share/doc/pageweld/console-font-copyright.txt.
")
endif()
set(CPACK_PAGEWELD_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
set(CPACK_PAGEWELD_COPYRIGHT ${PROJECT_BINARY_DIR}/packaging/copyright)
set(CPACK_PAGEWELD_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PAGEWELD_PROGRAMS pageweld pagesnip)
if(MENU_BUILD_VIEWER)
  list(APPEND CPACK_PAGEWELD_PROGRAMS pageview)
endif()
# lintian takes a static-pie program, which names no library it needs, for a shared library
# that does not say what it was linked with.
file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides overrides)
if(MENU_PROGRAMS_STATIC_PIE)
  string(APPEND overrides "\n# The programs are static position-independent executables: programs, not shared\n"
                          "# libraries, and they need no library.\n")
  foreach(program IN LISTS CPACK_PAGEWELD_PROGRAMS)
    string(APPEND overrides "pageweld: shared-library-lacks-prerequisites [usr/bin/${program}]\n")
  endforeach()
endif()
set(CPACK_PAGEWELD_LINTIAN_OVERRIDES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides)
file(WRITE ${CPACK_PAGEWELD_LINTIAN_OVERRIDES} "${overrides}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/pre_build.cmake)
include(CPack)
