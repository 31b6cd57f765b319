#!/usr/bin/env bash
# The Windows zip: `cpack -G ZIP` in the Windows build makes pageweld-0.2-win64.zip with exactly
# the programs, README.md, LICENSE, the example menus in CR LF and the manual pages as text;
# the programs need no DLL beyond the system's, and run from the unpacked zip under Wine: a
# bundled example joins and splits back to the same files.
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
  printf '%s\n' "$top/LICENSE" "$top/README.md" "$top/pageweld.exe" "$top/pagesnip.exe" \
    "$top/manual/pageweld.txt" "$top/manual/pagesnip.txt" "$top/manual/pagemenu.txt"
  for f in "$examples"/*.dis "$examples"/*.cmd; do echo "$top/examples/$(basename "$f")"; done
)
expected=$(echo "$expected" | LC_ALL=C sort)
listing=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
check "the zip holds exactly the files it should; it holds:"$'\n'"$listing" \
  [ "$listing" = "$expected" ]

unzip -q "$zip" -d "$work/unpacked"
dir=$work/unpacked/$top
for f in "$dir"/examples/* "$dir"/manual/*; do
  # Every LF of a text file follows a CR.
  check "$(basename "$f") has a line end other than CR LF" \
    perl -0777 -ne 'exit(/(?<!\r)\n/ ? 1 : 0)' "$f"
done
for f in "$dir"/examples/*; do
  check "$(basename "$f") is not the bundled example" cmp -s "$f" "$examples/$(basename "$f")"
done
check "the manual of pageweld names its synopsis" grep -q "SYNOPSIS" "$dir/manual/pageweld.txt"
for program in pageweld pagesnip; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$dir/$program.exe" | sed -n 's/^\tDLL Name: //p' |
         tr '[:upper:]' '[:lower:]' | LC_ALL=C sort | tr '\n' ' ')
  check "$program.exe needs DLLs beyond the system's: $dlls" \
    [ -z "$(echo "$dlls" | tr ' ' '\n' | grep -vxE 'kernel32\.dll|msvcrt\.dll|shell32\.dll|user32\.dll|advapi32\.dll|^$')" ]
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

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
