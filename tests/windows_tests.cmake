# Tests of the Windows build, each run under Wine by wine_run.sh (skipped without Wine).
find_program(BASH_PROGRAM bash REQUIRED)
set(MENU_WINE_RUN ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh)

# The scratch Wine prefix is made once, before any test that runs under Wine.
add_test(NAME wine_prefix COMMAND ${MENU_WINE_RUN} --boot)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine SKIP_RETURN_CODE 77)

add_test(NAME unit_tests_under_wine COMMAND ${MENU_WINE_RUN} $<TARGET_FILE:unit_tests>)
set_tests_properties(unit_tests_under_wine PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)

# The zip `cpack -G ZIP` makes, listed and run from under Wine.
add_test(NAME windows_zip
  COMMAND ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.sh
          ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(windows_zip PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)

# The programs writing to a console (script(1) gives Wine a terminal, and so a console).
add_test(NAME windows_console
  COMMAND ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(windows_console PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)

# The programs as a Windows user meets them: the warning for a menu named like a program, the
# system's own error texts, and a console window of their own held open until a key.
add_test(NAME windows_user
  COMMAND ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/windows_user_test.sh ${PROJECT_BINARY_DIR}
          ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(windows_user PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)

# The installer the target `msi` makes (wixl): the zip's files, installed, used from the PATH and
# uninstalled under Wine.
add_test(NAME windows_msi
  COMMAND ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/msi_test.sh
          ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
          ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(windows_msi PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77)
