#!/usr/bin/env bash
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): names, for each test skipped for want
# of a program, the program, from the "SKIPPED: " line the test printed.
#   skipped.sh BUILD_DIR
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /^SKIPPED: / { sub(/^SKIPPED: /, ""); print "Skipped: " name ": " $0 }' "$log"
