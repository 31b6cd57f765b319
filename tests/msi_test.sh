#!/usr/bin/env bash
# The Windows installer: the target `msi` makes pageweld-0.2-win64.msi, which holds the zip's
# files and no other, names its product, version and publisher, and under Wine installs quietly (msiexec /i
# ... /qn) into Program Files\pageweld, adds that folder to the system's PATH, so that a new
# cmd.exe finds both programs, and appears among the installed programs; msiexec /x removes
# every file, the folder, the PATH entry and the entry among the installed programs.
#   msi_test.sh CMAKE CPACK BUILD_DIR EXAMPLES_DIR
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1
here=$(dirname "$(realpath "$0")")
cmake=$1 cpack=$2 build=$(realpath "$3") examples=$(realpath "$4")
for tool in wixl wixl-heat msibuild msiinfo msiextract unzip; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (msitools)"; exit "$skip_status"; }
done
wine_run=(bash "$here/wine_run.sh")
"${wine_run[@]}" --boot || exit $?
work=$(mktemp -d)
msi=$build/package/pageweld-0.2-win64.msi
installed='' path_before=''
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
cleanup() {
  # The prefix is left as the test found it: the program uninstalled after a failure, and the
  # PATH without the ';' that Wine leaves where it removed the entry (a second run would else
  # find ";;" at the PATH's end, where Wine's cmd.exe stops looking).
  [ -n "$installed" ] && "${wine_run[@]}" msiexec /x "$msi" /qn >/dev/null 2>&1
  [ -n "$path_before" ] &&
    "${wine_run[@]}" reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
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

"$cmake" --build "$build" --target msi >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; echo "FAIL: cmake --build --target msi"; exit 1; }
[ -f "$msi" ] || { echo "FAIL: no $msi"; exit 1; }

# same_files DIR ZIPPED: the same files, byte for byte but for the time stamp in a program's
# header and the checksum over it, which strip writes from the clock at every packing.
same_files() {
  local f
  for f in $(cd "$2" && find . -type f); do
    if [[ $f == *.exe ]]; then
      cmp -s <(without_time_stamp "$1/$f") <(without_time_stamp "$2/$f") || return 1
    else
      cmp -s "$1/$f" "$2/$f" || return 1
    fi
  done
}
without_time_stamp() {  # a PE file with its TimeDateStamp and CheckSum as zeros
  perl -0777 -pe 'my $pe = unpack("V", substr($_, 0x3C, 4));
                  substr($_, $pe + 8, 4) = "\0" x 4; substr($_, $pe + 24 + 64, 4) = "\0" x 4' "$1"
}

# The files: those of the zip (whose own test says which they are).
(cd "$build" && "$cpack" -G ZIP -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack -G ZIP"; exit 1; }
unzip -q "$work/package/pageweld-0.2-win64.zip" -d "$work/zip" || { echo "FAIL: unzip"; exit 1; }
zipped=$work/zip/pageweld-0.2-win64
expected=$(cd "$zipped" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ -n "$expected" ] || { echo "FAIL: the zip holds no file"; exit 1; }
(cd "$work" && mkdir extracted && cd extracted && msiextract "$msi" >/dev/null) ||
  { echo "FAIL: msiextract"; exit 1; }
top=$work/extracted/pageweld  # msiextract leaves out the Program Files folder
listing=$(cd "$top" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
check "the installer holds other files than the zip's:"$'\n'"$listing" [ "$listing" = "$expected" ]
check "the installer's files are not the zip's" same_files "$top" "$zipped"
properties=$(msiinfo export "$msi" Property | tr -d '\r')
for property in $'ProductName\tpageweld' $'ProductVersion\t0.2' $'Manufacturer\tpageweld developers' \
                $'ALLUSERS\t1'; do
  check "the installer's properties lack '$property'" grep -qxF "$property" <<<"$properties"
done
product=$(sed -n 's/^ProductCode\t//p' <<<"$properties")

# What the registry holds: the PATH of every user, and the installed programs' entry.
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
registry_path() {
  local tries path
  for tries in 1 2 3; do  # a Wine server that has just ended may refuse the first query
    path=$("${wine_run[@]}" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' |
           sed -n 's/^ *PATH *REG_[A-Z_]* *//p')
    [ -n "$path" ] && break
    sleep 1
  done
  printf '%s' "$path"
}
path_before=$(registry_path)
lacks_folder() { ! grep -qi 'Program Files.pageweld' <<<"$1"; }
check "the PATH holds the folder before the installation: $path_before" lacks_folder "$path_before"

"${wine_run[@]}" msiexec /i "$msi" /qn >"$work/install.log" 2>&1
status=$?
installed=1
check "msiexec /i exits $status: $(cat "$work/install.log")" [ "$status" = 0 ]
folder=$("${wine_run[@]}" winepath -u 'C:\Program Files\pageweld' 2>/dev/null | tr -d '\r')
folder=${folder%/}
installed_listing=$(cd "$folder" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
check "the installation put other files in Program Files\\pageweld:"$'\n'"$installed_listing" \
  [ "$installed_listing" = "$expected" ]
check "the installed files are not the zip's" same_files "$folder" "$zipped"
path_installed=$(registry_path)
check "the PATH does not end in the folder: $path_installed" \
  [ "$path_installed" = "$path_before;C:\\Program Files\\pageweld\\" ]
entry=$("${wine_run[@]}" reg query "$uninstall" 2>/dev/null | tr -d '\r')
for value in 'DisplayName *REG_SZ *pageweld' 'DisplayVersion *REG_SZ *0.2' \
             'Publisher *REG_SZ *pageweld developers'; do
  check "the installed programs' entry lacks $value: $entry" grep -qE "^ *$value$" <<<"$entry"
done

# A new cmd.exe finds both programs on the PATH, in a folder of menus.
mkdir "$work/menus"
cp "$examples/main.dis" "$examples/main.cmd" "$work/menus/"
out=$(cd "$work/menus" && "${wine_run[@]}" cmd /c 'pageweld main' 2>&1 </dev/null)
status=$?
check "pageweld from the PATH exits $status: $out" [ "$status" = 0 ]
check "pageweld from the PATH prints: $out" [ "$out" = $'PAGEWELD version 0.2\r\nFew, its done.\r' ]
mkdir "$work/menus/split" && cp "$work/menus/main.mnu" "$work/menus/split/"
out=$(cd "$work/menus/split" && "${wine_run[@]}" cmd /c 'pagesnip main.mnu' 2>&1 </dev/null)
status=$?
check "pagesnip from the PATH exits $status: $out" [ "$status" = 0 ]
for ext in dis cmd; do
  check "main.$ext does not come back the same from the installed programs" \
    cmp -s "$work/menus/split/main.$ext" "$examples/main.$ext"
done

"${wine_run[@]}" msiexec /x "$msi" /qn >"$work/uninstall.log" 2>&1
status=$?
installed=''
check "msiexec /x exits $status: $(cat "$work/uninstall.log")" [ "$status" = 0 ]
check "the uninstallation left in Program Files: $(ls -A "$folder" 2>&1)" [ ! -e "$folder" ]
# Wine leaves the separator of the entry it removes (Windows removes it too): the PATH is the
# one before, but for the ';' at its end.
path_after=$(registry_path)
without_end() { sed 's/;*$//' <<<"$1"; }
check "the uninstallation left the PATH as $path_after, not $path_before" \
  [ "$(without_end "$path_after")" = "$(without_end "$path_before")" ]
no_key() { ! "${wine_run[@]}" reg query "$1" >/dev/null 2>&1; }
check "the uninstallation left the installed programs' entry" no_key "$uninstall"
check "the uninstallation left HKLM\\Software\\pageweld" no_key 'HKLM\Software\pageweld'
out=$(cd "$work/menus" && "${wine_run[@]}" cmd /c 'pageweld main' 2>&1 </dev/null)
check "pageweld is still found on the PATH after the uninstallation: $out" \
  [ "${out#*PAGEWELD version}" = "$out" ]

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
