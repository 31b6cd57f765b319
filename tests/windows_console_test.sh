#!/usr/bin/env bash
# The Windows programs writing to a console: under Wine in a pseudo-terminal (script(1)), so that
# Wine gives them a real console whose output reaches the terminal as UTF-8. Names of files
# (UTF-8 inside the programs) and text quoted from a command file (code page 437 bytes, or UTF-8
# under --utf8) must read right on standard output and on standard error whatever the console's
# code page (chcp 437, 850, 65001); written to a file, the same lines are the bytes, as on Linux.
#   windows_console_test.sh BUILD_DIR
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
command -v script >/dev/null || { echo "SKIPPED: script is not installed"; exit "$skip_status"; }
wine_run=(bash "$here/wine_run.sh")
"${wine_run[@]}" --boot || exit $?
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 checks=0
# The terminal's side of Wine's console is UTF-8, as the argument "café" is.
export LC_ALL=C.UTF-8

# What a console showed: Wine draws it with escape sequences, moving the cursor over blanks.
screen_text() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$1"
}

# on_console WHAT CODE_PAGE EXPECTED COMMAND: runs COMMAND (cmd.exe syntax) in the work
# directory, in cmd.exe on a console with that code page, and compares the screen.
on_console() {
  local what=$1 code_page=$2 expected=$3 command=$4
  checks=$((checks + 1))
  (cd "$work" &&
   SHELL=/bin/bash script -qec "bash $(printf %q "$here/wine_run.sh") cmd /c $(printf %q "chcp $code_page >nul & $command")" \
     /dev/null > "$work/screen" 2>&1 < /dev/null)
  local shown
  shown=$(screen_text "$work/screen")
  if [ "$shown" != "$expected" ]; then
    echo "FAIL: $what, code page $code_page: the console shows"
    printf '%s\n' "$shown" | od -c | head -12
    echo "instead of"
    printf '%s\n' "$expected"
    failures=$((failures + 1))
  fi
}

cp "$build/pageweld.exe" "$build/pagesnip.exe" "$work/"
[ -f "$build/pageview.exe" ] && cp "$build/pageview.exe" "$work/"
mkdir "$work/café"
# Option text with code page 437 letters: 82 is é, 9A is Ü, C9 is ╔.
printf 'a\r\n' > "$work/quoted.dis"
printf '7 0 x\r\n1 /SEC=\x82t\xc9 /\x9aBC=1\r\n' > "$work/quoted.cmd"
# The same in UTF-8, read with --utf8: the warnings quote its UTF-8.
printf 'a\r\n' > "$work/quoted8.dis"
printf '7 0 x\r\n1 /SEC=\xc3\xa9t\xe2\x95\x94 /\xc3\x9cBC=1\r\n' > "$work/quoted8.cmd"
# A display file with a CR LF and then a bare LF, in a folder with an accented name (a file
# with no CR at all is LF-ended and has no warning).
printf 'a\r\nb\n' > "$work/café/lf.dis"
printf '7 0 x\r\n1\r\n' > "$work/café/lf.cmd"

# Standard output on the console (standard error to NUL), then standard error on the console
# (standard output to NUL): each reads right on its own.
printf 'a\r\n' > "$work/u.dis"
printf '7 0 x\r\n1 /\x9aBC=1\r\n' > "$work/u.cmd"
printf '7 0 x\r\n1 /\xc3\x9cBC=1\r\n' > "$work/u8.cmd"
cp "$work/u.dis" "$work/u8.dis"
for code_page in 437 850 65001; do
  on_console "a missing input in an accented folder" "$code_page" \
    $'PAGEWELD version 0.2\nError occred opening : café\\nothere.dis' 'pageweld.exe café\nothere 2>nul'
  on_console "the splitter's missing menu in an accented folder" "$code_page" \
    $'PAGESNIP version 0.2\nError occured opening : café\\nothere.mnu' 'pagesnip.exe café\nothere 2>nul'
  on_console "warnings quoting code page 437 text" "$code_page" \
    $'PAGEWELD version 0.2\nWARNING : ét╔ is not a number. Value 0 used.\nWARNING : ÜBC is not supported. Ignoring command.\nFew, its done.' \
    'pageweld.exe quoted 2>nul'
  on_console "warnings quoting UTF-8 text under --utf8" "$code_page" \
    $'PAGEWELD version 0.2\nWARNING : ét╔ is not a number. Value 0 used.\nWARNING : ÜBC is not supported. Ignoring command.\nFew, its done.' \
    'pageweld.exe --utf8 quoted8 2>nul'
  on_console "a warning naming an accented path" "$code_page" \
    $'PAGEWELD version 0.2\nWARNING : café/lf.dis has a bare LF. Only CR ends a line.\nFew, its done.' \
    'pageweld.exe café/lf 2>nul'
  on_console "the diagnostic of a missing input in an accented folder" "$code_page" \
    $'pageweld: café\\nothere.dis: cannot open: File not found.' '>nul pageweld.exe café\nothere'
  on_console "a diagnostic quoting code page 437 text" "$code_page" \
    $'u.cmd:2:3: warning: \'/ÜBC=1\': there is no option ÜBC; the token is skipped' \
    'pageweld.exe u >nul'
  on_console "a diagnostic quoting UTF-8 text under --utf8" "$code_page" \
    $'u8.cmd:2:3: warning: \'/ÜBC=1\': there is no option ÜBC; the token is skipped' \
    'pageweld.exe --utf8 u8 >nul'
done

# Redirected, the lines are the bytes: the name in UTF-8, the quoted text as it stood.
on_console "output to a file" 65001 "" 'pageweld.exe quoted > quoted.out 2>nul & pageweld.exe café\nothere > missing.out 2>nul'
checks=$((checks + 1))
expected=$'PAGEWELD version 0.2\r\nWARNING : \x82t\xc9 is not a number. Value 0 used.\r\nWARNING : \x9aBC is not supported. Ignoring command.\r\nFew, its done.\r\nPAGEWELD version 0.2\r\nError occred opening : caf\xc3\xa9\\nothere.dis\r\n'
if ! cmp -s <(printf '%s' "$expected") <(cat "$work/quoted.out" "$work/missing.out"); then
  echo "FAIL: output to a file is not the bytes:"
  cat "$work/quoted.out" "$work/missing.out" | od -c | head -20
  failures=$((failures + 1))
fi

# pageview draws the welcome menu on the console: its code page 437 box and letters as
# characters, its colours as colours, whatever the console's code page.
if [ -f "$work/pageview.exe" ]; then
  printf '\033[1;36m\xc9\xcd\xcd\xbb\033[0m\r\n\033[1;33m  1 \033[0;37m Men\x81\r\n' > "$work/box.dis"
  for code_page in 437 65001; do
    checks=$((checks + 1))
    (cd "$work" &&
     SHELL=/bin/bash script -qec "bash $(printf %q "$here/wine_run.sh") cmd /c $(printf %q "chcp $code_page >nul & pageview.exe box.dis")" \
       /dev/null > "$work/screen" 2>&1 < /dev/null)
    shown=$(screen_text "$work/screen")
    if [[ $shown != *"╔══╗"*"  1  Menü"* ]] ||
       ! grep -qE $'\e\\[[0-9;]*(93|1;33)[0-9;]*m' "$work/screen" ||
       ! grep -qE $'\e\\[[0-9;]*(96|1;36)[0-9;]*m' "$work/screen"; then
      echo "FAIL: pageview.exe box.dis, code page $code_page: the console shows"
      od -c "$work/screen" | head -20
      failures=$((failures + 1))
    fi
  done
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
