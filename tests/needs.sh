#!/usr/bin/env bash
# Runs a test when the programs it needs are installed. When one is missing it prints
# "SKIPPED: <program> is not installed", leaves the same line in NOTE_FILE for ctest to show
# after the run (tests/skipped.sh), and exits 77, which ctest reports as a skipped test
# (SKIP_RETURN_CODE), never as a passed one. A test that skips on its own account (exit 77)
# leaves its last "SKIPPED: " line there too, so that every skip is named after the run.
#   needs.sh NOTE_FILE PROGRAM[,PROGRAM...] COMMAND [ARGUMENT...]
set -euo pipefail
note=$1
IFS=, read -r -a programs <<<"$2"
shift 2
skip() {
  echo "SKIPPED: $1"
  mkdir -p "$(dirname "$note")"
  echo "$1" > "$note"
  exit 77
}
for program in "${programs[@]}"; do
  command -v "$program" >/dev/null || skip "$program is not installed"
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
if [ "$status" -eq 77 ]; then
  reason=$(sed -n 's/^SKIPPED: //p' "$log" | tail -n 1)
  mkdir -p "$(dirname "$note")"
  echo "${reason:-skipped without a reason}" > "$note"
fi
exit "$status"
