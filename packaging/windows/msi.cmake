# Makes the Windows installer with Debian's msitools, run by the target `msi` of the Windows
# build (package.cmake):
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=0.2 -DOUTPUT=.../pageweld-0.2-win64.msi
#         -DWIXL=wixl -DWIXL_HEAT=wixl-heat -DMSIBUILD=msibuild -P msi.cmake
# The installer holds exactly what the zip holds: the install rules put the files in a folder
# of their own, wixl-heat lists them as the component group Files, and wixl makes the package
# from pageweld.wxs and that list. A file added to the zip is in the installer too.
#
# wixl writes no Environment table, the one way Windows Installer has to add a folder to the
# PATH and to take it out again on uninstall (a registry value of its own would replace the
# PATH whole): msibuild adds the table, its row and the two actions that write and remove the
# entry. Windows Installer tells running programs of the change once it is made.
foreach(variable BUILD_DIR SOURCE_DIR VERSION OUTPUT WIXL WIXL_HEAT MSIBUILD)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "msi.cmake needs -D${variable}=...")
  endif()
endforeach()

set(work ${BUILD_DIR}/msi)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${failed}): ${command}")
  endif()
endfunction()

# The zip's files, stripped as the zip's are, in files/.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${work}/files --strip)
file(GLOB_RECURSE files RELATIVE ${work} LIST_DIRECTORIES false ${work}/files/*)
list(SORT files)
list(JOIN files "\n" listing)
file(WRITE ${work}/files.txt "${listing}\n")
execute_process(
  COMMAND ${WIXL_HEAT} --prefix files/ --directory-ref INSTALLDIR --component-group Files
          --var var.SourceDir --win64
  INPUT_FILE ${work}/files.txt OUTPUT_FILE ${work}/files.wxs WORKING_DIRECTORY ${work}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl-heat failed (${failed})")
endif()

run(${WIXL} --arch x64 -D SourceDir=files -D Win64=yes -D Version=${VERSION}
    -o ${work}/pageweld.msi ${SOURCE_DIR}/packaging/windows/pageweld.wxs ${work}/files.wxs)

# The PATH entry: '=' sets it on install, '-' removes it on uninstall, '*' in the system's
# environment; "[~];" appends the value to what the variable holds.
# (Called straight: the value's ';' would split an argument passed on through a function.)
execute_process(
  COMMAND ${MSIBUILD} ${work}/pageweld.msi
          -q "CREATE TABLE Environment (Environment CHAR(72) NOT NULL, Name CHAR(255) NOT NULL LOCALIZABLE, Value CHAR(255) LOCALIZABLE, Component_ CHAR(72) NOT NULL PRIMARY KEY Environment)"
          -q "INSERT INTO Environment (Environment, Name, Value, Component_) VALUES ('PathEntry', '=-*PATH', '[~];[INSTALLDIR]', 'PathEntry')"
          -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msibuild failed (${failed}) to add the PATH entry")
endif()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
file(RENAME ${work}/pageweld.msi ${OUTPUT})
message(STATUS "Made ${OUTPUT}")
