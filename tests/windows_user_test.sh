#!/usr/bin/env bash
# The Windows programs as a Windows user meets them, under Wine: a menu named like a program is
# warned of (its command file is a batch file to cmd.exe); a failed open says the system's own
# text; and a console window of the program's own (Explorer's double-click or a file dropped on
# the program) stays open after the last line until a key is pressed, while a console shared
# with cmd.exe, or a redirected output, does not wait.
#
# Wine gives a program started straight from a terminal a console of its own, as Explorer does
# (GetConsoleProcessList counts the program alone), and one started through cmd.exe a console it
# shares; script(1) gives it that terminal, and the key is a byte written to the terminal.
#   windows_user_test.sh BUILD_DIR EXAMPLES_DIR
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1") examples=$(realpath "$2")
command -v script >/dev/null || { echo "SKIPPED: script is not installed"; exit "$skip_status"; }
wine_run=(bash "$here/wine_run.sh")
"${wine_run[@]}" --boot || exit $?
work=$(mktemp -d)
holder=''
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0 checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8
cp "$build/pageweld.exe" "$build/pagesnip.exe" "$work/"

# C:\-style form of an absolute Linux path, as Wine's drive Z: shows it.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# --- A menu named like a program ------------------------------------------------------------
# run_case DIR PROGRAM ARGUMENT: runs the program in DIR with output and error to files.
run_case() {
  (cd "$1" && "${wine_run[@]}" "$work/$2.exe" "$3") >"$work/out" 2>"$work/err" </dev/null
}
warning_for() {
  printf "%s: warning: the menu '%s' is named like a program: typed in its folder, the name runs the menu's command file as a batch file, not the program; give the menu another name\r\n" "$1" "$2"
}
# NAME (as the menu's files are named) and the argument that names it; an empty expected name
# is no warning.
while read -r name argument warned; do
  checks=$((checks + 1))
  dir=$work/named/$name
  mkdir -p "$dir/sub"
  cp "$examples/main.dis" "$dir/sub/$name.dis"
  cp "$examples/main.cmd" "$dir/sub/$name.cmd"
  for program in pageweld pagesnip; do
    run_case "$dir" "$program" "$argument"
    status=$?
    expected=''
    [ "$warned" = yes ] && expected=$(warning_for "$program" "$name")
    [ "$status" = 0 ] || fail "$program $argument exits $status: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "$expected" ] ||
      fail "$program $argument says on standard error:"$'\n'"$(cat -A "$work/err")"$'\n'"instead of:"$'\n'"$expected"
    [ "$(cat "$work/out")" = "${program^^} version 0.2"$'\r\n'"Few, its done."$'\r' ] ||
      fail "$program $argument prints: $(cat -A "$work/out")"
  done
  cmp -s "$dir/sub/$name.dis" "$examples/main.dis" || fail "$argument: the display file came back otherwise"
done <<'EOF'
pageweld sub\pageweld yes
PAGESNIP sub/PAGESNIP.mnu yes
PageView sub\PageView.cmd yes
pagesnip2 sub\pagesnip2 no
pagewel sub\pagewel.dis no
pageweld.v2 sub\pageweld.v2 no
EOF

# --- The system's own words -----------------------------------------------------------------
# Wine's texts: Windows itself says "The system cannot find the file specified." and "The
# system cannot find the path specified.".
while IFS='|' read -r program argument line text status; do
  checks=$((checks + 1))
  run_case "$work" "$program" "$argument"
  got=$?
  [ "$got" = "$status" ] || fail "$program $argument exits $got, not $status"
  expected="$program: $line: $text"$'\r'
  [ "$(cat "$work/err")" = "$expected" ] ||
    fail "$program $argument says: $(cat -A "$work/err") instead of: $expected"
done <<'EOF'
pageweld|nothere|nothere.dis: cannot open|File not found.|2
pagesnip|nofolder\main|nofolder\main.mnu: cannot open|Path not found.|2
EOF
checks=$((checks + 1))
mkdir "$work/read-only" && cp "$examples/main.dis" "$examples/main.cmd" "$work/read-only/"
printf 'old' >"$work/read-only/main.mnu" && chmod 444 "$work/read-only/main.mnu"
run_case "$work/read-only" pageweld main
status=$?
[ "$status" = 13 ] || fail "pageweld over a read-only menu exits $status"
[ "$(cat "$work/err")" = $'pageweld: main.mnu: cannot create: Access denied.\r' ] ||
  fail "pageweld over a read-only menu says: $(cat -A "$work/err")"

# --- A window of its own --------------------------------------------------------------------
# What a console showed: Wine draws it with escape sequences, moving the cursor over blanks.
screen_text() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$1"
}
prompt='Press a key to close this window.'
joined_lines() { sed 's/ *$//' <<<"$1" | tr -d '\n'; }

# in_window WHAT DIR EXPECTED_STATUS EXPECTED_SCREEN COMMAND...: runs COMMAND in DIR on a
# terminal of its own; it must show EXPECTED_SCREEN, the prompt last, and wait there: still
# running a second after the prompt, ended by a key, with EXPECTED_STATUS.
in_window() {
  local what=$1 dir=$2 expected_status=$3 expected=$4
  shift 4
  checks=$((checks + 1))
  local keys=$work/keys screen=$work/screen ended=$work/ended
  rm -f "$keys" "$screen" "$ended"
  mkfifo "$keys"
  sleep 300 <>"$keys" &  # holds the terminal's input open until the key
  holder=$!
  (cd "$dir" && SHELL=/bin/bash script -qec "$(printf '%q ' "${wine_run[@]}" "$@")" /dev/null \
     <"$keys" >"$screen" 2>&1; echo $? >"$ended") &
  local tries=0
  until grep -qF "$prompt" "$screen" 2>/dev/null || [ -f "$ended" ] || [ $tries -ge 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  sleep 1
  if [ -f "$ended" ]; then
    fail "$what: ended without waiting for a key (status $(cat "$ended")); the console shows:"$'\n'"$(screen_text "$screen")"
  else
    printf 'x' >"$keys"
    tries=0
    until [ -f "$ended" ] || [ $tries -ge 300 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    [ -f "$ended" ] || fail "$what: a key did not end it"
  fi
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=''
  # A console line over 80 characters goes on on the next line, and the blanks at a line's end
  # do not show: the lines are compared joined, without them.
  local shown
  shown=$(screen_text "$screen")
  [ "$(joined_lines "$shown")" = "$(joined_lines "$expected"$'\n'"$prompt")" ] ||
    fail "$what: the console shows:"$'\n'"$shown"$'\n'"instead of:"$'\n'"$expected"$'\n'"$prompt"
  [ ! -f "$ended" ] || [ "$(cat "$ended")" = "$expected_status" ] ||
    fail "$what: exit status $(cat "$ended"), not $expected_status"
}

# without_wait WHAT DIR EXPECTED_SCREEN COMMAND: the same for COMMAND, a shell command line,
# which must end by itself, without the prompt.
without_wait() {
  local what=$1 dir=$2 expected=$3 command=$4
  checks=$((checks + 1))
  (cd "$dir" && SHELL=/bin/bash timeout 60 script -qec "$command" /dev/null </dev/null \
     >"$work/screen" 2>&1)
  local status=$? shown
  shown=$(screen_text "$work/screen")
  [ "$status" = 0 ] || fail "$what: exit status $status (124: it waited)"
  [ "$shown" = "$expected" ] ||
    fail "$what: the console shows:"$'\n'"$shown"$'\n'"instead of:"$'\n'"$expected"
}

mkdir -p "$work/window/menus" "$work/window/elsewhere"
menus=$work/window/menus
cp "$examples/main.dis" "$examples/main.cmd" "$menus/"
# The example joined, from a run above.
joined=$work/named/pagesnip2/sub/pagesnip2.mnu
done_lines=$'PAGEWELD version 0.2\nFew, its done.'
# Double-clicked: no argument, so the usage text and why, which the window keeps.
usage=$(cd "$work" && "${wine_run[@]}" ./pageweld.exe 2>&1 </dev/null | tr -d '\r')
in_window "double-clicked, no argument" "$work/window" 2 "$usage" "$work/pageweld.exe"
# Dropped onto a program: the full path of the file as the one argument, from another folder.
in_window "main.dis dropped onto pageweld" "$work/window/elsewhere" 0 "$done_lines" \
  "$work/pageweld.exe" "$(windows_path "$menus/main.dis")"
cmp -s "$menus/main.mnu" "$joined" || fail "main.dis dropped onto pageweld: main.mnu is not the example's"
rm "$menus/main.mnu"
in_window "main.cmd dropped onto pageweld" "$work/window/elsewhere" 0 "$done_lines" \
  "$work/pageweld.exe" "$(windows_path "$menus/main.cmd")"
cmp -s "$menus/main.mnu" "$joined" || fail "main.cmd dropped onto pageweld: main.mnu is not the example's"
rm "$menus/main.dis" "$menus/main.cmd"
in_window "main.mnu dropped onto pagesnip" "$work/window/elsewhere" 0 \
  $'PAGESNIP version 0.2\nFew, its done.' "$work/pagesnip.exe" "$(windows_path "$menus/main.mnu")"
for f in dis cmd; do
  cmp -s "$menus/main.$f" "$examples/main.$f" ||
    fail "main.mnu dropped onto pagesnip: main.$f is not the example's"
done
[ -z "$(ls -A "$work/window/elsewhere")" ] || fail "a dropped file's run wrote into the current folder"
# A fatal stop waits too, and keeps its status.
printf '7 1 Header\r\n8x /SEC=20\r\n' >"$menus/bad.cmd"
printf 'one\r\n' >"$menus/bad.dis"
bad_lines=$(cd "$menus" && "${wine_run[@]}" "$work/pageweld.exe" bad 2>&1 </dev/null | tr -d '\r')
in_window "a fatal stop in a window of its own" "$menus" 106 "$bad_lines" "$work/pageweld.exe" bad

# Started from cmd.exe (which shares its console), or with standard output or error redirected:
# no wait.
wine=$(printf '%q ' "${wine_run[@]}")
without_wait "started from cmd.exe" "$menus" "$done_lines" \
  "$wine cmd /c $(printf %q "$(windows_path "$work/pageweld.exe")") main"
without_wait "standard output redirected" "$menus" "" "$wine $(printf %q "$work/pageweld.exe") main >out.txt"
checks=$((checks + 1))
[ "$(cat "$menus/out.txt")" = "PAGEWELD version 0.2"$'\r\n'"Few, its done."$'\r' ] ||
  fail "standard output redirected: the file holds $(cat -A "$menus/out.txt")"
without_wait "standard error redirected" "$menus" "$done_lines" \
  "$wine $(printf %q "$work/pageweld.exe") main 2>err.txt"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
