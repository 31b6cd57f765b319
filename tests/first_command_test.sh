#!/usr/bin/env bash
# The README's first command builds the programs and nothing else, with GoogleTest installed
# or not: in a scratch directory it sets up no test, builds exactly pageweld and pagesnip (and
# pageview, where its font and library are installed) without a single warning, and the built pageweld joins the example menu into the same bytes as the
# pageweld under test. With MENU_TESTS=OFF the build never looks for GoogleTest, so this holds
# on a machine with only CMake and a C++ compiler too.
#   first_command_test.sh SOURCE_DIR PAGEWELD [PAGEVIEW]
set -euo pipefail
source=$(realpath "$1") pageweld=$(realpath "$2") pageview=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

first_command='cmake -S . -B build -DMENU_TESTS=OFF && cmake --build build -j && cd examples && ../build/pageweld main && cd ..'
[ "$(grep -m 1 '^cmake ' "$source/README.md")" = "$first_command" ] ||
  fail "the README's first command is no longer: $first_command"

# As the README's command, with the build directory outside the source tree and at most four
# jobs on a shared machine.
build=$work/build
if ! cmake -S "$source" -B "$build" -DMENU_TESTS=OFF > "$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  fail "configuring failed"
fi
if ! cmake --build "$build" -j 4 > "$work/build.log" 2>&1; then
  cat "$work/build.log"
  fail "building failed"
fi
for log in configure build; do
  warnings=$(grep -i -E 'warning|error' "$work/$log.log" || true)
  [ -z "$warnings" ] || fail "the $log step printed:"$'\n'"$warnings"
done
[ ! -e "$build/tests" ] && [ ! -e "$build/CTestTestfile.cmake" ] || fail "tests were set up"
# What was built: the programs and their libraries, no test program; pageview (its libraries
# and the font's licence) only where this build has it too.
built=$(grep -o 'Built target [a-z_]*' "$work/build.log" | sed 's/Built target //' |
        LC_ALL=C sort | tr '\n' ' ')
programs="common joiner_lib pagesnip pageweld splitter_lib "
if [ -n "$pageview" ]; then
  programs="common font_licence joiner_lib pagesnip pageview pageweld readme_picture splitter_lib stb_image_write viewer_lib "
fi
[ "$built" = "$programs" ] ||
  fail "the build made other targets than the programs and their libraries: $built"

mkdir "$work/examples" "$work/expected"
cp "$source/examples/main.dis" "$source/examples/main.cmd" "$work/examples/"
cp "$source/examples/main.dis" "$source/examples/main.cmd" "$work/expected/"
set +e
out=$(cd "$work/examples" && "$build/pageweld" main)
status=$?
set -e
[ "$status" -eq 0 ] || fail "pageweld main exits $status"
[ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] || fail "pageweld main printed: $out"
(cd "$work/expected" && "$pageweld" main > /dev/null)
cmp "$work/examples/main.mnu" "$work/expected/main.mnu" ||
  fail "the scratch build joins the example into other bytes"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "first command: builds the two programs alone, without a warning, and joins the example"
