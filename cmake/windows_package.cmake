# --- The Windows zip -----------------------------------------------------------------------------
# `cpack -G ZIP` in the Windows build directory packs pageweld-0.2-win64.zip: the two programs,
# README.md, LICENSE, the example menus (CR LF line ends, as they are kept) and the manual pages
# as plain text with CR LF line ends, for reading without man(1).
find_program(GROFF_PROGRAM groff REQUIRED)
set(MENU_MANUAL_TEXTS)
foreach(page pageweld.1 pagesnip.1 pagemenu.5)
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

install(FILES README.md LICENSE DESTINATION .)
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
