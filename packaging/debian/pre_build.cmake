# Run by cpack on the staged tree before it packs it (CPACK_PRE_BUILD_SCRIPTS): what a Debian
# package holds beyond the installed files. The manual pages are compressed with gzip -9n (no
# name, no time stamp: the same bytes on every build), the changelog is added as changelog.gz
# and the licence as the machine-readable copyright file, which replaces LICENSE (one licence
# file); the programs lose the compilers' .comment section, and lintian learns which of its
# spelling tags are the programs' own message texts. Other generators are left alone.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GZIP_PROGRAM gzip)
if(NOT GZIP_PROGRAM)
  message(FATAL_ERROR "gzip is needed to compress the Debian package's manual pages")
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")

file(GLOB pages "${usr}/share/man/man*/*.[1-9]")
file(COPY "${CPACK_PAGEWELD_CHANGELOG}" DESTINATION "${doc}")
foreach(file IN LISTS pages ITEMS "${doc}/changelog")
  execute_process(COMMAND "${GZIP_PROGRAM}" -9n "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endforeach()
file(COPY "${CPACK_PAGEWELD_COPYRIGHT}" DESTINATION "${doc}")
file(REMOVE "${doc}/LICENSE")
foreach(program IN LISTS CPACK_PAGEWELD_PROGRAMS)
  execute_process(COMMAND "${CPACK_PAGEWELD_OBJCOPY}" --remove-section=.comment
                          "${usr}/bin/${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy --remove-section=.comment ${program} failed")
  endif()
endforeach()
file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_PAGEWELD_LINTIAN_OVERRIDES}" "${usr}/share/lintian/overrides/pageweld")
