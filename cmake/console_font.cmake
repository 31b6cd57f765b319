# Makes the viewer's glyphs, the 8x16 picture of every code page 437 byte, from console fonts
# in the PSF format (version 1, 16 rows a glyph, with a Unicode table), as a C++ header:
#   cmake -DFONTS="first.psf.gz|second.psf.gz" -DOUTPUT=glyphs.h -P console_font.cmake
# Each byte's character is looked up by the fonts' Unicode tables, in the fonts' order: the
# first font that has the character gives its glyph. A character no font has is an error.
cmake_minimum_required(VERSION 3.20)

# The character of each byte 0..255 as a screen shows it (byte 0 a blank, 255 a hard blank).
set(characters
  0020 263A 263B 2665 2666 2663 2660 2022 25D8 25CB 25D9 2642 2640 266A 266B 263C
  25BA 25C4 2195 203C 00B6 00A7 25AC 21A8 2191 2193 2192 2190 221F 2194 25B2 25BC
  0020 0021 0022 0023 0024 0025 0026 0027 0028 0029 002A 002B 002C 002D 002E 002F
  0030 0031 0032 0033 0034 0035 0036 0037 0038 0039 003A 003B 003C 003D 003E 003F
  0040 0041 0042 0043 0044 0045 0046 0047 0048 0049 004A 004B 004C 004D 004E 004F
  0050 0051 0052 0053 0054 0055 0056 0057 0058 0059 005A 005B 005C 005D 005E 005F
  0060 0061 0062 0063 0064 0065 0066 0067 0068 0069 006A 006B 006C 006D 006E 006F
  0070 0071 0072 0073 0074 0075 0076 0077 0078 0079 007A 007B 007C 007D 007E 2302
  00C7 00FC 00E9 00E2 00E4 00E0 00E5 00E7 00EA 00EB 00E8 00EF 00EE 00EC 00C4 00C5
  00C9 00E6 00C6 00F4 00F6 00F2 00FB 00F9 00FF 00D6 00DC 00A2 00A3 00A5 20A7 0192
  00E1 00ED 00F3 00FA 00F1 00D1 00AA 00BA 00BF 2310 00AC 00BD 00BC 00A1 00AB 00BB
  2591 2592 2593 2502 2524 2561 2562 2556 2555 2563 2551 2557 255D 255C 255B 2510
  2514 2534 252C 251C 2500 253C 255E 255F 255A 2554 2569 2566 2560 2550 256C 2567
  2568 2564 2565 2559 2558 2552 2553 256B 256A 2518 250C 2588 2584 258C 2590 2580
  03B1 00DF 0393 03C0 03A3 03C3 00B5 03C4 03A6 0398 03A9 03B4 221E 03C6 03B5 2229
  2261 00B1 2265 2264 2320 2321 00F7 2248 00B0 2219 00B7 221A 207F 00B2 25A0 00A0)
string(REGEX REPLACE "[ \n]+" ";" characters "${characters}")
string(STRIP "${characters}" characters)

string(REPLACE "|" ";" FONTS "${FONTS}")
find_program(GZIP gzip REQUIRED)
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
set(font_number 0)
foreach(font IN LISTS FONTS)
  math(EXPR font_number "${font_number} + 1")
  set(plain "${OUTPUT}.font${font_number}")
  execute_process(COMMAND ${GZIP} -dc ${font} OUTPUT_FILE ${plain} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the console font ${font}")
  endif()
  file(READ ${plain} hex HEX)
  file(REMOVE ${plain})
  string(SUBSTRING "${hex}" 0 4 magic)
  string(SUBSTRING "${hex}" 4 2 mode)
  string(SUBSTRING "${hex}" 6 2 height)
  if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
    message(FATAL_ERROR "${font} is not a PSF font of 16 rows a glyph")
  endif()
  math(EXPR mode "0x${mode}")
  math(EXPR has_table "${mode} & 2")
  if(NOT has_table)
    message(FATAL_ERROR "${font} has no Unicode table")
  endif()
  math(EXPR glyphs "256 + (${mode} & 1) * 256")
  set(font${font_number}_hex "${hex}")
  # The table: for each glyph its characters (16 bits, little-endian), ended by FFFF;
  # sequences after FFFE are left out.
  math(EXPR at "(4 + ${glyphs} * 16) * 2")
  string(LENGTH "${hex}" length)
  set(glyph 0)
  set(in_sequence OFF)
  while(at LESS length AND glyph LESS glyphs)
    string(SUBSTRING "${hex}" ${at} 4 word)
    math(EXPR at "${at} + 4")
    string(SUBSTRING "${word}" 2 2 high)
    string(SUBSTRING "${word}" 0 2 low)
    string(TOUPPER "${high}${low}" code)
    if(code STREQUAL "FFFF")
      math(EXPR glyph "${glyph} + 1")
      set(in_sequence OFF)
    elseif(code STREQUAL "FFFE")
      set(in_sequence ON)
    elseif(NOT in_sequence AND NOT DEFINED font${font_number}_${code})
      set(font${font_number}_${code} ${glyph})
    endif()
  endwhile()
endforeach()

set(rows "")
set(byte 0)
foreach(character IN LISTS characters)
  set(found "")
  foreach(n RANGE 1 ${font_number})
    if(found STREQUAL "" AND DEFINED font${n}_${character})
      set(found ${n})
    endif()
  endforeach()
  if(found STREQUAL "")
    message(FATAL_ERROR "no font of ${FONTS} has U+${character} (byte ${byte})")
  endif()
  math(EXPR at "(4 + ${font${found}_${character}} * 16) * 2")
  string(SUBSTRING "${font${found}_hex}" ${at} 32 bits)
  string(REGEX REPLACE "(..)" "0x\\1, " bits "${bits}")
  string(STRIP "${bits}" bits)
  string(APPEND rows "    {${bits}},  // ${byte}: U+${character}\n")
  math(EXPR byte "${byte} + 1")
endforeach()

file(WRITE ${OUTPUT}.new
  "// Made by cmake/console_font.cmake from the console fonts: do not edit.\n"
  "#pragma once\n\n#include <cstdint>\n\nnamespace menu::view {\n\n"
  "// The 16 rows of the glyph of each code page 437 byte, the leftmost pixel in the top bit.\n"
  "inline constexpr std::uint8_t kGlyphs[256][16] = {\n${rows}};\n\n}  // namespace menu::view\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
