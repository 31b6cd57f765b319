#!/usr/bin/env bash
# pageview's page in a browser: headless Chromium takes a screenshot of a page whose screen has
# blocks of known colours, and the screenshot holds those colours where the blocks are (rows of
# 16 pixels from the page's top margin of 8; the columns' width is the browser's font's).
#   viewer_page_test.sh PAGEVIEW PNG_PROBE
set -euo pipefail
pageview=$(realpath "$1") probe=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Row 3 blue from column 1 to 80; row 10 red in columns 1 to 40; row 16 bright yellow text on
# green, blinking (drawn as the blink's first half shows it).
blanks=$(printf '%80s' '')
{
  printf 'top line\r\n'
  printf '\033[3;1H\033[44m%s\033[0m\r\n' "$blanks"
  printf '\033[10;1H\033[41m%s\033[0m\r\n' "${blanks:0:40}"
  printf '\033[16;1H\033[1;5;33;42m%s\033[0m\r\n' "${blanks:0:20}XXXXXXXXXX"
} > blocks.dis
"$pageview" --html blocks.html blocks.dis

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # Chromium refuses to run as root with one
if ! timeout 120 chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run \
       --disable-background-networking --disable-component-update --disable-sync \
       --user-data-dir="$work/profile" --hide-scrollbars --window-size=1000,800 \
       --screenshot="$work/shot.png" "file://$work/blocks.html" > chromium.log 2>&1 ||
   [ ! -s shot.png ]; then
  cat chromium.log
  fail "chromium made no screenshot"
  exit 1
fi

# The colour at x, y of the screenshot.
at() { "$probe" shot.png "$1" "$2"; }
row_middle() { echo $((8 + ($1 - 1) * 16 + 8)); }
[ "$(at 20 "$(row_middle 3)")" = 0000AA ] || fail "row 3 is not blue: $(at 20 "$(row_middle 3)")"
[ "$(at 600 "$(row_middle 3)")" = 0000AA ] || fail "row 3 is not blue to its end"
[ "$(at 20 "$(row_middle 10)")" = AA0000 ] || fail "row 10 does not start red"
[ "$(at 700 "$(row_middle 10)")" = 000000 ] || fail "row 10 is not black after column 40"
[ "$(at 20 "$(row_middle 16)")" = 00AA00 ] || fail "row 16 does not start green"
[ "$(at 20 "$(row_middle 20)")" = 000000 ] || fail "row 20 is not black"
# The bright yellow of the X's: some pixel of their cells has it.
found=0
for x in $(seq 200 2 300); do
  for y in $(seq "$(( $(row_middle 16) - 5 ))" 2 "$(( $(row_middle 16) + 5 ))"); do
    [ "$(at "$x" "$y")" = FFFF55 ] && found=1 && break 2
  done
done
[ "$found" = 1 ] || fail "no bright yellow X on row 16"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "pageview's page: the browser shows its colours where they were put"
