#!/usr/bin/env bash
# Run by ctest before and after the tests (CTEST_CUSTOM_PRE_TEST, CTEST_CUSTOM_POST_TEST): clears,
# then shows, the notes tests/needs.sh leaves for each test skipped, one line per test:
# "Skipped: <test>: <program> is not installed", or the test's own reason. Plain bash, since the
# machine may lack other programs too.
#   skipped.sh clear|report NOTES_DIR
mode=$1 dir=$2
case $mode in
  clear) rm -rf "$dir" ;;
  report)
    for note in "$dir"/*; do
      [ -f "$note" ] && echo "Skipped: ${note##*/}: $(< "$note")"
    done
    ;;
esac
exit 0
