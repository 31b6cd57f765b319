#!/usr/bin/env bash
# pageview on real files: the terminal form and the listing of every example menu against the
# text they must be, a display file drawn as its menu is, the notes and the statuses of the
# other programs' failures, the picture read back pixel by pixel, the files replaced whole or
# not at all, and a git diff of a menu through the listing.
#   viewer_test.sh PAGEWELD PAGEVIEW EXAMPLES_DIR EXPECTED_DIR PNG_PROBE
set -euo pipefail
pageweld=$(realpath "$1") pageview=$(realpath "$2") examples=$(realpath "$3")
expected=$(realpath "$4") probe=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs pageview with the arguments; sets out, err and status.
view() {
  set +e
  "$pageview" "$@" > "$work/.out" 2> "$work/.err"
  status=$?
  set -e
  out=$(cat "$work/.out") err=$(cat "$work/.err")
}
# expect STATUS STDOUT STDERR: what the last view() gave.
expect() {
  [ "$status" = "$1" ] || fail "pageview ${args[*]}: status $status, not $1"
  [ "$out" = "$2" ] || fail "pageview ${args[*]}: standard output"$'\n'"$out"$'\n'"not"$'\n'"$2"
  [ "$err" = "$3" ] || fail "pageview ${args[*]}: standard error"$'\n'"$err"$'\n'"not"$'\n'"$3"
}
run() { args=("$@"); view "$@"; }

# --- The examples: the screen in colour, and listed; the display file gives the same screen.
for menu in main files doors welcome; do
  cp "$examples/$menu.dis" "$examples/$menu.cmd" .
  "$pageweld" -q "$menu" > /dev/null
  run "$menu"
  cmp -s .out "$expected/$menu.screen" || fail "pageview $menu: not the screen of $menu.screen"
  [ "$status" = 0 ] && [ -z "$err" ] || fail "pageview $menu: status $status, $err"
  run "$menu.dis"
  cmp -s .out "$expected/$menu.screen" || fail "pageview $menu.dis: not the screen of $menu.mnu"
  run --list "$menu.MNU"
  cmp -s .out "$expected/$menu.list" || fail "pageview --list $menu: not $menu.list"
  run --plain "$menu"
  [ "$out" = "$(sed 's/\x1b\[[0-9;]*m//g' "$expected/$menu.screen")" ] ||
    fail "pageview --plain $menu: not the screen without its colours"
done
[ "$(wc -l < "$expected/main.screen")" = 25 ] || fail "the screen is not 25 lines"
# A display file lists its lines' characters alone; --cp437 reads it as the other programs do.
run --list --cp437 main.dis
expect 0 "$(sed -n '2,$s/^[^\t]*\t//p' "$expected/main.list")" ""
[ "$(head -1 <<<"$out")" = "  1  Read messages" ] || fail "the display file's listing starts: $(head -1 <<<"$out")"
# A UTF-8 mark is skipped as the joiner skips it; with --cp437 its bytes are characters.
printf '\xef\xbb\xbfA\r\n' > marked.dis
run --list marked.dis
expect 0 "A" ""
run --list --cp437 marked.dis
expect 0 "∩╗┐A" ""

# --- Notes: what scrolls off, and each kind of sequence not drawn, with its place.
for i in $(seq 1 40); do printf 'entry %d\r\n' "$i"; done > long.dis
run --plain long.dis
expect 0 "$(cat .out)" "long.dis: entries 1-15 scroll off a 25-row screen"
[ "$(head -1 <<<"$out")" = "entry 16" ] || fail "the screen does not start at entry 16"
run --rows 50 long.dis
expect 0 "$(cat .out)" ""
[ "$(wc -l < .out)" = 50 ] || fail "--rows 50 does not draw 50 rows"
for i in $(seq 1 26); do printf 'e%d\r\n' "$i"; done > one.dis
run one.dis
expect 0 "$(cat .out)" "one.dis: entry 1 scrolls off a 25-row screen"
printf 'one\r\ntwo\r\nthree and \033[?25lmore\033[?25l\033[6n\r\n' > notes.dis
run --plain notes.dis
expect 0 "$(printf 'one\ntwo\nthree and more')" \
  "notes.dis:3:11: note: ESC[?25l is not drawn"$'\n'"notes.dis:3:27: note: ESC[6n is not drawn"
printf '7 0 Notes\r\n1\r\n2\r\n3\r\n' > notes.cmd
"$pageweld" -q notes > /dev/null
run --plain notes
[ "$err" = "notes.mnu: record 4: note: ESC[?25l is not drawn"$'\n'"notes.mnu: record 4: note: ESC[6n is not drawn" ] ||
  fail "the notes of a menu file name its record: $err"

# --- Failures: the other programs' lines, all on standard error, and their statuses.
run nothere
expect 2 "" $'Error occured opening : nothere.mnu\npageview: nothere.mnu: cannot open: No such file or directory'
run nothere.dis
expect 2 "" $'Error occred opening : nothere.dis\npageview: nothere.dis: cannot open: No such file or directory'
head -c 465 main.mnu > cut.mnu
run cut
expect 100 "" $'Runtime error 100 at 0000:01D0.\ncut.mnu: record 2: error: the file holds only 1 of this record\'s 464 bytes; a menu file is whole records'
printf 'ok\r\n\xff\r\n' > bad.dis
run --utf8 bad.dis
expect 84 "" $'Runtime error 084 at 0000:0004.\nbad.dis:2:1: error: the byte FF is not UTF-8: the file is read as UTF-8 (--utf8); drop --utf8, or give --cp437, to read it byte for byte'
usage=$("$pageview" --help)
[ "$(head -1 <<<"$usage")" = "PAGEVIEW version 0.2" ] || fail "the usage text does not start with the banner"
run --version
expect 0 "PAGEVIEW version 0.2" ""
run --rows 30 main
expect 2 "$usage" "pageview: '--rows 30': a screen has 25, 43 or 50 rows"
run main --html
expect 2 "$usage" "pageview: '--html' is an argument too many: one base name is taken"
run --html
expect 2 "$usage" "pageview: '--html' takes a value, the next argument, and none follows"
run --utf-8 main
expect 2 "$usage" "pageview: '--utf-8' is not an option: the options are -q, --quiet, --utf8, --cp437, --plain, --list, --rows N, --html FILE, --png FILE and --, before the name"
run
expect 2 "$usage" "pageview: no base name given"

# --- Files: nothing said on success; replaced whole, or not at all.
run --html main.html --png main.png main
expect 0 "" ""
[ -s main.html ] && [ -s main.png ] || fail "--html and --png wrote no files"
cp main.png kept.png
printf 'old page' > old.html
run --html old.html cut
[ "$status" = 100 ] && [ "$(cat old.html)" = "old page" ] || fail "a failed run changed old.html"
run --html new.html --png nodir/new.png main
[ "$status" = 2 ] && [ ! -e new.html ] || fail "a failed open left new.html (status $status)"
run -q --png main.png --rows 25 main
cmp -s main.png kept.png || fail "the same screen made another picture"
grep -q '<title>Main menu</title>' main.html || fail "the page's title is not the menu's header"
grep -q '<td>5 /SEC=10 /FGC=7 /HOT=1 /MIS=MAIL READ</td>' main.html ||
  grep -q '<td>/SEC=10 /FGC=7 /HOT=1 /MIS=MAIL READ</td>' main.html ||
  fail "the page's table lacks the entries' options"
if grep -E -q '<script|<link|src=|url\(' main.html; then fail "the page is not self-contained"; fi

# --- The picture read back: its size, and cells of known colour and glyph.
[ "$("$probe" main.png)" = "640 400" ] || fail "main.png is not 640 by 400"
run --rows 43 --png tall.png main
[ "$("$probe" tall.png)" = "640 688" ] || fail "--rows 43 does not make a picture of 43 rows"
# Entry 1: "  1 " in bright yellow, then " Read messages" in light grey, on black.
cell() { "$probe" "$1" cell "$2" "$3" "$4"; }
[ "$(cell main.png 1 3 000000)" = "FFFF55 $("$probe" glyph 49)" ] || fail "cell 1,3 is not a yellow 1"
[ "$(cell main.png 1 6 000000)" = "AAAAAA $("$probe" glyph 82)" ] || fail "cell 1,6 is not a grey R"
[ "$(cell main.png 12 3 000000)" = "FF5555 $("$probe" glyph 71)" ] || fail "cell 12,3 is not a red G"
[ "$(cell main.png 25 80 000000)" = "000000 00000000000000000000000000000000" ] ||
  fail "cell 25,80 is not blank"
# The welcome box: bright cyan ╔ in the top left; the files menu's header on blue.
run --png welcome.png welcome
[ "$(cell welcome.png 1 1 000000)" = "55FFFF $("$probe" glyph 201)" ] || fail "cell 1,1 is not a cyan ╔"
run --png files.png files
[ "$(cell files.png 1 3 0000AA)" = "FFFFFF $("$probe" glyph 70)" ] || fail "cell 1,3 is not a white F on blue"
[ "$("$probe" files.png 300 8)" = 0000AA ] || fail "the header of files is not on blue"
# A blinking cell is drawn steady; a control byte as its picture.
printf '\033[5;31m\001\033[0m\r\n' > blink.dis
run --png blink.png blink.dis
[ "$(cell blink.png 1 1 000000)" = "AA0000 $("$probe" glyph 1)" ] || fail "a blinking ☺ is not drawn"

# --- git diff through the listing: a menu with one entry changed shows as that entry's line.
if command -v git > /dev/null; then
  mkdir repo && cd repo
  git init -q .
  git config user.name test && git config user.email test@example.org
  printf '*.mnu diff=menu\n' > .gitattributes
  git config diff.menu.textconv "$pageview --list"
  cp "$examples/main.dis" "$examples/main.cmd" .
  "$pageweld" -q main > /dev/null
  git add .gitattributes main.mnu && git commit -q -m one
  sed -i 's|/SEC=100 /G1=0|/SEC=200 /G1=0|' main.cmd
  "$pageweld" -q main > /dev/null
  changed=$(git diff main.mnu | grep '^[-+][^-+]')
  [ "$changed" = $'-2 /SEC=100 /G1=0 /FGC=7 /HOT=S /MIS=SYSOP\t  S  Sysop menu\n+2 /SEC=200 /G1=0 /FGC=7 /HOT=S /MIS=SYSOP\t  S  Sysop menu' ] ||
    fail "git diff through pageview --list shows:"$'\n'"$changed"
  cd ..
else
  fail "git is not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "pageview: all checks passed"
