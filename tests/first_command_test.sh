#!/usr/bin/env bash
# The README's first command on a machine with only CMake and a C++ compiler: configured without
# GoogleTest in a scratch directory, it sets up no test, builds the two programs without a
# single warning, and the built pageweld joins the example menu into the same bytes as the
# pageweld under test.
#   first_command_test.sh SOURCE_DIR PAGEWELD
set -euo pipefail
source=$(realpath "$1") pageweld=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

first_command='cmake -S . -B build && cmake --build build -j && cd examples && ../build/pageweld main && cd ..'
[ "$(grep -m 1 '^cmake ' "$source/README.md")" = "$first_command" ] ||
  fail "the README's first command is no longer: $first_command"

# As the README's command, with the build directory outside the source tree and at most four
# jobs on a shared machine.
if ! cmake -S "$source" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    > "$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  fail "configuring without GoogleTest failed"
fi
if ! cmake --build "$work/build" -j 4 > "$work/build.log" 2>&1; then
  cat "$work/build.log"
  fail "building without GoogleTest failed"
fi
for log in configure build; do
  warnings=$(grep -i -E 'warning|error' "$work/$log.log" || true)
  [ -z "$warnings" ] || fail "the $log step printed:"$'\n'"$warnings"
done
[ ! -e "$work/build/tests" ] && [ ! -e "$work/build/CTestTestfile.cmake" ] ||
  fail "tests were set up without GoogleTest"

mkdir "$work/examples" "$work/expected"
cp "$source/examples/main.dis" "$source/examples/main.cmd" "$work/examples/"
cp "$source/examples/main.dis" "$source/examples/main.cmd" "$work/expected/"
set +e
out=$(cd "$work/examples" && ../build/pageweld main)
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
echo "first command: builds without GoogleTest and without a warning, and joins the example"
