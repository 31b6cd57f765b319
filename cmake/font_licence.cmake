# The licence of the console fonts the viewer's glyphs come from, as Debian's console-setup-linux
# states it (its copyright file, then copyright.fonts), in one text file:
#   cmake -DCOPYRIGHT_DIR=/usr/share/doc/console-setup-linux -DOUTPUT=file -P font_licence.cmake
cmake_minimum_required(VERSION 3.20)
find_program(GZIP gzip REQUIRED)
file(READ ${COPYRIGHT_DIR}/copyright copyright)
execute_process(COMMAND ${GZIP} -dc ${COPYRIGHT_DIR}/copyright.fonts.gz
                OUTPUT_VARIABLE fonts RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${COPYRIGHT_DIR}/copyright.fonts.gz")
endif()
file(WRITE ${OUTPUT}
"The glyphs pageview draws its pictures with come from the console fonts FullGreek-VGA16,
Uni2-VGA16 and Ethiopian-Fixed16 of Debian's package console-setup-linux, whose copyright
file and font copyright file follow.

==== copyright

${copyright}
==== copyright.fonts

${fonts}")
