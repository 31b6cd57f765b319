#!/usr/bin/env bash
# Every bundled menu joins without a warning and splits back to the same display and command
# file, byte for byte: the examples are in the canonical form the splitter writes. Then the
# README's ways of editing the welcome menu's code page 437 characters in UTF-8: with
# pagesnip --utf8, and with iconv into a temporary file.
#   examples_test.sh PAGEWELD PAGESNIP EXAMPLES_DIR
set -euo pipefail
pageweld=$(realpath "$1") pagesnip=$(realpath "$2") examples=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 menus=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for cmd in "$examples"/*.cmd; do
  name=$(basename "$cmd" .cmd)
  menus=$((menus + 1))
  mkdir "$work/$name" "$work/$name/split"
  cp "$examples/$name.dis" "$examples/$name.cmd" "$work/$name/"
  out=$(cd "$work/$name" && "$pageweld" "$name") ||
    { fail "$name: pageweld exits $?"; continue; }
  [ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] ||
    fail "$name: pageweld printed more than its banner and final line:"$'\n'"$out"
  cp "$work/$name/$name.mnu" "$work/$name/split/"
  out=$(cd "$work/$name/split" && "$pagesnip" "$name") ||
    { fail "$name: pagesnip exits $?"; continue; }
  [ "$out" = $'PAGESNIP version 0.2\nFew, its done.' ] ||
    fail "$name: pagesnip printed more than its banner and final line:"$'\n'"$out"
  for ext in dis cmd; do
    cmp "$examples/$name.$ext" "$work/$name/split/$name.$ext" ||
      fail "$name.$ext does not come back the same from split"
  done
done
[ "$menus" -ge 4 ] || fail "expected the main menu and at least three more, found $menus"

# Split, convert to UTF-8, edit there, convert back and join, as the README shows it.
cp437() { printf '%s' "$1" | iconv -f UTF-8 -t CP437; }
utf8=$work/utf8
mkdir "$utf8" && cp "$work/welcome/welcome.mnu" "$utf8/" && cd "$utf8"
"$pagesnip" welcome > /dev/null
for f in welcome.dis welcome.cmd; do iconv -f CP437 -t UTF-8 "$f" > "$f.utf8"; done
grep -q '╔════' welcome.dis.utf8 && grep -q 'Café Zürich' welcome.dis.utf8 ||
  fail "welcome.dis in UTF-8 does not show its box and accents"
sed -i 's/Menü du jour/Menü à la carte/' welcome.dis.utf8
sed -i 's|/MIS=MENÜ DU JOUR|/MIS=MENÜ A LA CARTE|' welcome.cmd.utf8
for f in welcome.dis welcome.cmd; do iconv -f UTF-8 -t CP437 "$f.utf8" > "$f.tmp" && mv "$f.tmp" "$f"; done
out=$("$pageweld" welcome) || fail "pageweld on the converted welcome menu exits $?"
[ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] || fail "pageweld printed: $out"
mkdir again && cp welcome.mnu again/ && (cd again && "$pagesnip" welcome > /dev/null)
[ "$(sed -n 4p again/welcome.dis)" = "$(cp437 $'\e[1;33m  1 \e[0;37m Menü à la carte\r')" ] ||
  fail "the edited display line is not in code page 437: $(sed -n 4p again/welcome.dis | od -c)"
[ "$(sed -n 5p again/welcome.cmd)" = "$(cp437 $'7 /FGC=7 /HOT=1 /MIS=MENÜ A LA CARTE\r')" ] ||
  fail "the edited MIS text is not in code page 437"
cmp <(sed -n 1p again/welcome.dis) <(sed -n 1p "$examples/welcome.dis") ||
  fail "the box line did not come back whole"
# The UTF-8 files as they are (no mark) join to the same menu; with --cp437, byte for byte,
# the box line's 62 characters are 197 bytes, of which 135 are kept.
cp welcome.dis.utf8 raw.dis && cp welcome.cmd.utf8 raw.cmd
"$pageweld" raw > /dev/null && cmp raw.mnu welcome.mnu || fail "UTF-8 without a mark did not join"
"$pageweld" --cp437 raw > /dev/null && mkdir raw && mv raw.mnu raw/ &&
  (cd raw && "$pagesnip" raw > /dev/null 2>&1)
[ "$(sed -n 1p raw/raw.dis | wc -c)" = $((135 + 2)) ] ||
  fail "a UTF-8 box line read byte for byte should be cut to 135 bytes: $(sed -n 1p raw/raw.dis | wc -c)"

# A character code page 437 lacks: iconv fails, nothing is moved over the good file.
cp welcome.dis keep.dis
sed 's/Menü/Menü ✓/' welcome.dis.utf8 > check.utf8
iconv -f UTF-8 -t CP437 check.utf8 > welcome.dis.tmp 2>/dev/null && mv welcome.dis.tmp welcome.dis
cmp keep.dis welcome.dis || fail "a failed iconv changed welcome.dis"
rm -f welcome.dis.tmp

# The same edit with --utf8, as the README shows it: the same menu.
with=$work/with_utf8
mkdir "$with" && cp "$work/welcome/welcome.mnu" "$with/" && cd "$with"
out=$("$pagesnip" --utf8 welcome) || fail "pagesnip --utf8 exits $?"
[ "$(head -c 2 welcome.dis | od -An -tx1 | tr -d ' ')" = 1b5b ] || fail "a mark, or no text first"
grep -q '╔════' welcome.dis && grep -q 'Café Zürich' welcome.dis ||
  fail "welcome.dis from --utf8 does not show its box and accents"
sed -i 's/Menü du jour/Menü à la carte/' welcome.dis
sed -i 's|/MIS=MENÜ DU JOUR|/MIS=MENÜ A LA CARTE|' welcome.cmd
out=$("$pageweld" welcome) || fail "pageweld on the UTF-8 welcome menu exits $?"
[ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] || fail "pageweld printed: $out"
cmp welcome.mnu "$utf8/welcome.mnu" || fail "the --utf8 edit does not give the iconv edit's menu"
sed 's/Menü/Menü ✓/' welcome.dis > bad.dis && cp welcome.cmd bad.cmd && cp welcome.mnu bad.mnu
out=$("$pageweld" --utf8 bad) && fail "a character code page 437 lacks was joined"
case $out in *"Runtime error 084 at "*) ;; *) fail "pageweld on ✓ printed: $out" ;; esac
cmp bad.mnu welcome.mnu || fail "a failed join replaced bad.mnu"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "examples: $menus menus join cleanly and split back the same"
