# --- The programs' resources -------------------------------------------------------------------
# Each program carries a version resource (product, version, licence: what Explorer's Properties
# show) and a manifest: long paths where Windows allows them, and the Windows versions it is
# made for (the templates beside this file).
enable_language(RC)
set(programs pageweld pagesnip)
if(MENU_BUILD_VIEWER)
  list(APPEND programs pageview)
endif()
foreach(program IN LISTS programs)
  set(PROGRAM ${program})
  if(program STREQUAL "pageweld")
    set(DESCRIPTION "pageweld: joins a display file and a command file into a menu file")
  elseif(program STREQUAL "pageview")
    set(DESCRIPTION "pageview: draws a menu as the screen shows it")
  else()
    set(DESCRIPTION "pagesnip: splits a menu file into a display file and a command file")
  endif()
  set(MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/resources/${program}.manifest)
  configure_file(packaging/windows/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(packaging/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/resources/${program}.rc
                 @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/resources/${program}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/resources/${program}.rc PROPERTIES
                              OBJECT_DEPENDS ${MANIFEST})
endforeach()

# --- The Windows zip -----------------------------------------------------------------------------
# `cpack -G ZIP` in the Windows build directory packs pageweld-0.2-win64.zip: the programs,
# README.txt (a quick start for Windows, then the rest in plain text), LICENSE.txt, the example
# menus (CR LF line ends, as they are kept) and the manual pages as plain text, all text files
# with CR LF line ends, for reading in Notepad without man(1).
find_program(GROFF_PROGRAM groff REQUIRED)
set(MENU_MANUAL_TEXTS)
set(pages pageweld.1 pagesnip.1 pagemenu.5)
if(MENU_BUILD_VIEWER)
  list(APPEND pages pageview.1)
endif()
foreach(page IN LISTS pages)
  string(REGEX REPLACE "\\.[15]$" ".txt" text ${page})
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/manual/${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_PROGRAM}
            -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/docs/${page}
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/manual/${text}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/render_manual.cmake
    DEPENDS docs/${page} cmake/render_manual.cmake
    COMMENT "Rendering ${page} as text")
  list(APPEND MENU_MANUAL_TEXTS ${CMAKE_CURRENT_BINARY_DIR}/manual/${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${MENU_MANUAL_TEXTS})

# README.txt and LICENSE.txt: the sources with CR LF line ends; with pageview, the licence of its
# console font too.
set(MENU_ZIP_TEXTS)
set(sources ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(texts README.txt LICENSE.txt)
if(MENU_BUILD_VIEWER)
  list(APPEND sources ${MENU_FONT_LICENCE})
  list(APPEND texts console-font-copyright.txt)
endif()
foreach(source text IN ZIP_LISTS sources texts)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zip/${text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source}
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/zip/${text}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${source} cmake/crlf_text.cmake
    COMMENT "Writing ${text} with CR LF line ends")
  list(APPEND MENU_ZIP_TEXTS ${CMAKE_CURRENT_BINARY_DIR}/zip/${text})
endforeach()
add_custom_target(zip_texts ALL DEPENDS ${MENU_ZIP_TEXTS})
install(FILES ${MENU_ZIP_TEXTS} DESTINATION .)
install(FILES ${MENU_MANUAL_TEXTS} DESTINATION manual)
# Only the text files: a menu file joined in the source tree is not part of the examples.
install(DIRECTORY examples/ DESTINATION examples
        FILES_MATCHING PATTERN "*.dis" PATTERN "*.cmd")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME pageweld)
set(CPACK_PACKAGE_VENDOR "pageweld developers")
set(CPACK_PACKAGE_FILE_NAME pageweld-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)

# --- The Windows installer ---------------------------------------------------------------------
# `cmake --build --preset windows --target msi` makes package/pageweld-0.2-win64.msi beside the
# zip, with Debian's msitools (msi.cmake): the zip's files under Program Files\pageweld, the
# folder on the PATH, an entry in "Apps"; uninstalling removes them all.
find_program(WIXL_PROGRAM wixl)
find_program(WIXL_HEAT_PROGRAM wixl-heat)
find_program(MSIBUILD_PROGRAM msibuild)
set(MENU_MSI ${CMAKE_CURRENT_BINARY_DIR}/package/pageweld-${PROJECT_VERSION}-win64.msi)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
          -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION} -DOUTPUT=${MENU_MSI}
          -DWIXL=${WIXL_PROGRAM} -DWIXL_HEAT=${WIXL_HEAT_PROGRAM} -DMSIBUILD=${MSIBUILD_PROGRAM}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/msi.cmake
  COMMENT "Making the Windows installer"
  VERBATIM)
add_dependencies(msi pageweld pagesnip zip_texts manual_texts)
