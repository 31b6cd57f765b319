#!/usr/bin/env bash
# Every bundled menu joins without a warning and splits back to the same display and command
# file, byte for byte: the examples are in the canonical form the splitter writes. Then the
# README's way of editing the welcome menu's code page 437 characters in UTF-8 with iconv.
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
for f in welcome.dis welcome.cmd; do iconv -f UTF-8 -t CP437 "$f.utf8" > "$f"; done
out=$("$pageweld" welcome) || fail "pageweld on the converted welcome menu exits $?"
[ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] || fail "pageweld printed: $out"
mkdir again && cp welcome.mnu again/ && (cd again && "$pagesnip" welcome > /dev/null)
[ "$(sed -n 4p again/welcome.dis)" = "$(cp437 $'\e[1;33m  1 \e[0;37m Menü à la carte\r')" ] ||
  fail "the edited display line is not in code page 437: $(sed -n 4p again/welcome.dis | od -c)"
[ "$(sed -n 5p again/welcome.cmd)" = "$(cp437 $'7 /FGC=7 /HOT=1 /MIS=MENÜ A LA CARTE\r')" ] ||
  fail "the edited MIS text is not in code page 437"
cmp <(sed -n 1p again/welcome.dis) <(sed -n 1p "$examples/welcome.dis") ||
  fail "the box line did not come back whole"
# Joined as UTF-8, the box line's 62 characters are 197 bytes, of which 135 are kept.
cp welcome.dis.utf8 raw.dis && cp welcome.cmd.utf8 raw.cmd
"$pageweld" raw > /dev/null && mkdir raw && mv raw.mnu raw/ && (cd raw && "$pagesnip" raw > /dev/null)
[ "$(sed -n 1p raw/raw.dis | wc -c)" = $((135 + 2)) ] ||
  fail "a UTF-8 box line should be cut to 135 bytes: $(sed -n 1p raw/raw.dis | wc -c)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "examples: $menus menus join cleanly and split back the same"
