#!/usr/bin/env bash
# Every bundled menu joins without a warning and splits back to the same display and command
# file, byte for byte: the examples are in the canonical form the splitter writes.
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
[ "$menus" -ge 3 ] || fail "expected the main menu and at least two more, found $menus"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "examples: $menus menus join cleanly and split back the same"
