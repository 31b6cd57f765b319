#!/usr/bin/env bash
# The Windows zip: `cpack -G ZIP` in the Windows build makes pageweld-0.2-win64.zip with exactly
# the programs, README.txt (the warning that a .cmd file runs, then a Windows quick start),
# LICENSE.txt, the console font's licence, the example menus and the manual pages as text, every
# text file in CR LF; the programs need no DLL beyond the system's, carry a version resource and
# a manifest (long paths, the Windows versions), and run from the unpacked zip under Wine: a
# bundled example joins and splits back to the same files, also in a folder whose path is over
# 260 characters, and is drawn.
#   zip_test.sh CPACK BUILD_DIR EXAMPLES_DIR
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1
here=$(dirname "$(realpath "$0")")
cpack=$1 build=$(realpath "$2") examples=$(realpath "$3")
for tool in unzip x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit "$skip_status"; }
done
wine_run=(bash "$here/wine_run.sh")
"${wine_run[@]}" --boot || exit $?
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 checks=0
check() {  # check DESCRIPTION COMMAND...: one named check
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

(cd "$build" && "$cpack" -G ZIP -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack -G ZIP"; exit 1; }
zip=$work/package/pageweld-0.2-win64.zip
[ -f "$zip" ] || { ls "$work/package"; echo "FAIL: no pageweld-0.2-win64.zip"; exit 1; }

top=pageweld-0.2-win64
expected=$(
  printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/pageweld.exe" "$top/pagesnip.exe" \
    "$top/manual/pageweld.txt" "$top/manual/pagesnip.txt" "$top/manual/pagemenu.txt" \
    "$top/pageview.exe" "$top/manual/pageview.txt" "$top/console-font-copyright.txt"
  for f in "$examples"/*.dis "$examples"/*.cmd; do echo "$top/examples/$(basename "$f")"; done
)
expected=$(echo "$expected" | LC_ALL=C sort)
listing=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
check "the zip holds exactly the files it should; it holds:"$'\n'"$listing" \
  [ "$listing" = "$expected" ]

unzip -q "$zip" -d "$work/unpacked"
dir=$work/unpacked/$top
for f in "$dir"/examples/* "$dir"/manual/* "$dir"/README.txt "$dir"/LICENSE.txt \
         "$dir"/console-font-copyright.txt; do
  # Every LF of a text file follows a CR.
  check "$(basename "$f") has a line end other than CR LF" \
    perl -0777 -ne 'exit(/(?<!\r)\n/ ? 1 : 0)' "$f"
done
for f in "$dir"/examples/*; do
  check "$(basename "$f") is not the bundled example" cmp -s "$f" "$examples/$(basename "$f")"
done
check "the manual of pageweld names its synopsis" grep -q "SYNOPSIS" "$dir/manual/pageweld.txt"
check "LICENSE.txt is not LICENSE with CR LF line ends" \
  cmp -s "$dir/LICENSE.txt" <(sed 's/$/\r/' "$here/../LICENSE")
# README.txt is plain text whose first screen (24 lines) says that Windows runs a .cmd file,
# and how to open one and what not to type or name a menu; then the Windows quick start: the
# installer, unpacking, PATH for the user, an example copied, the join, both ways of reading
# the status, and Notepad.
readme=$(tr -d '\r' < "$dir/README.txt")
first_screen=$(head -24 <<<"$readme" | tr '\n' ' ' | tr -s ' ')
for text in '.cmd FILE IS A BATCH FILE' 'with Notepad' 'never by double-clicking it' \
            "never type the menu's name alone" 'Never name a menu pageweld, pagesnip or pageview'; do
  check "README.txt's first screen does not say: $text" grep -qF "$text" <<<"$first_screen"
done
check "README.txt has no quick start in its first 25 lines" \
  grep -qx 'QUICK START' <(head -25 <<<"$readme")
for text in 'msiexec /i pageweld-0.2-win64.msi' 'msiexec /x pageweld-0.2-win64.msi' 'Extract All' \
            'SetEnvironmentVariable("Path"' 'copy C:\pageweld-0.2-win64\examples\main.*' \
            'pageweld C:\menus\main' 'echo %ERRORLEVEL%' '$LASTEXITCODE' 'notepad main.cmd' \
            'LICENSE.txt' 'manual\pageweld.txt'; do
  check "README.txt does not say: $text" grep -qF "$text" <<<"$readme"
done
check "README.txt is Markdown, not plain text" sh -c "! grep -qE '^#|\`\`\`|\]\(' '$dir/README.txt'"
for program in pageweld pagesnip pageview; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$dir/$program.exe" | sed -n 's/^\tDLL Name: //p' |
         tr '[:upper:]' '[:lower:]' | LC_ALL=C sort | tr '\n' ' ')
  check "$program.exe needs DLLs beyond the system's: $dlls" \
    [ -z "$(echo "$dlls" | tr ' ' '\n' | grep -vxE 'kernel32\.dll|msvcrt\.dll|shell32\.dll|user32\.dll|advapi32\.dll|^$')" ]
  # Resources: a version (RT_VERSION, 16) and a manifest (RT_MANIFEST, 24).
  check "$program.exe lacks a version resource or a manifest" \
    sh -c "x86_64-w64-mingw32-objdump -p '$dir/$program.exe' | grep -q 'Entry: ID: 0x000010' &&
           x86_64-w64-mingw32-objdump -p '$dir/$program.exe' | grep -q 'Entry: ID: 0x000018'"
  version=$(strings -el -n 3 "$dir/$program.exe" | tr '\n' ' ')
  for text in "ProductName pageweld " "ProductVersion 0.2 " "OriginalFilename $program.exe " \
              "LegalCopyright Copyright (c) 2026 The pageweld authors. MIT licence"; do
    check "$program.exe's version resource lacks '$text'" grep -qF "$text" <<<"$version"
  done
  check "$program.exe's manifest is not long-path aware" \
    grep -qaF '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    "$dir/$program.exe"
  check "$program.exe's manifest names not Windows 10 and 11" \
    grep -qaF '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' "$dir/$program.exe"
  check "$program.exe is not a 64-bit Windows console program" \
    sh -c "x86_64-w64-mingw32-objdump -f '$dir/$program.exe' | grep -q 'pei-x86-64' &&
           x86_64-w64-mingw32-objdump -p '$dir/$program.exe' | grep -qE 'Subsystem[[:space:]]+00000003'"
done

# Run from the unpacked zip, in its examples directory, as a user would.
cd "$dir/examples"
out=$("${wine_run[@]}" ../pageweld.exe main 2>/dev/null)
status=$?
check "pageweld.exe main exits $status" [ "$status" = 0 ]
check "pageweld.exe main prints: $(printf '%s' "$out" | od -c | head -5)" \
  [ "$out" = $'PAGEWELD version 0.2\r\nFew, its done.\r' ]
mkdir split && cp main.mnu split/
cd split
out=$("${wine_run[@]}" ..\\..\\pagesnip.exe main.mnu 2>/dev/null)
status=$?
check "pagesnip.exe main.mnu exits $status" [ "$status" = 0 ]
check "pagesnip.exe main.mnu prints: $(printf '%s' "$out" | od -c | head -5)" \
  [ "$out" = $'PAGESNIP version 0.2\r\nFew, its done.\r' ]
for ext in dis cmd; do
  check "main.$ext does not come back the same from the zip's programs" \
    cmp -s "main.$ext" "$examples/main.$ext"
done
out=$("${wine_run[@]}" ..\\..\\pageview.exe --plain main 2>/dev/null | head -1)
check "pageview.exe main draws: $out" [ "$out" = "  1  Read messages" ]

# A path of over 260 characters (the old limit): the folder, the three files in it and their
# temporaries, in the Windows form (Z: is the root), joined and split there.
cd "$dir"
long=$dir/examples
while [ ${#long} -lt 300 ]; do long=$long/folder-with-a-long-name-$RANDOM; done
mkdir -p "$long"
cp examples/main.dis examples/main.cmd "$long/"
windows_long=Z:$(tr / '\\' <<<"$long/main")
check "the long path is not over 260 characters" [ ${#windows_long} -gt 260 ]
out=$("${wine_run[@]}" ./pageweld.exe "$windows_long" 2>/dev/null)
status=$?
check "pageweld.exe on a ${#windows_long}-character path exits $status: $out" [ "$status" = 0 ]
check "pageweld.exe on a long path wrote no menu, or another one" cmp -s "$long/main.mnu" examples/main.mnu
# Again, over the menu now there: an existing output is replaced through its final path.
out=$("${wine_run[@]}" ./pageweld.exe "$windows_long" 2>/dev/null)
status=$?
check "pageweld.exe over an existing menu on a long path exits $status: $out" [ "$status" = 0 ]
check "pageweld.exe over an existing menu on a long path wrote another one" \
  cmp -s "$long/main.mnu" examples/main.mnu
rm "$long/main.dis" "$long/main.cmd"
out=$("${wine_run[@]}" ./pagesnip.exe "$windows_long.mnu" 2>/dev/null)
status=$?
check "pagesnip.exe on a ${#windows_long}-character path exits $status: $out" [ "$status" = 0 ]
for ext in dis cmd; do
  check "main.$ext does not come back the same on a long path" cmp -s "$long/main.$ext" "$examples/main.$ext"
done
check "a temporary file is left on the long path: $(ls -A "$long")" \
  [ "$(ls -A "$long" | tr '\n' ' ')" = "main.cmd main.dis main.mnu " ]

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
