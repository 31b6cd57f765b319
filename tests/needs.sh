#!/usr/bin/env bash
# Runs a test when the programs it needs are installed. When one is missing it prints
# "SKIPPED: <program> is not installed", leaves the same line in NOTE_FILE for ctest to show
# after the run (tests/skipped.sh), and exits 77, which ctest reports as a skipped test
# (SKIP_RETURN_CODE), never as a passed one.
#   needs.sh NOTE_FILE PROGRAM[,PROGRAM...] COMMAND [ARGUMENT...]
set -euo pipefail
note=$1
IFS=, read -r -a programs <<<"$2"
shift 2
for program in "${programs[@]}"; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIPPED: $program is not installed"
    mkdir -p "$(dirname "$note")"
    echo "$program is not installed" > "$note"
    exit 77
  fi
done
exec "$@"
