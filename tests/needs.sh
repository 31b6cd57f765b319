#!/usr/bin/env bash
# Runs a test when the programs it needs are installed. When one is missing it prints
# "SKIPPED: <program> is not installed" and exits 77, which ctest reports as a skipped test
# (SKIP_RETURN_CODE), never as a passed one.
#   needs.sh PROGRAM[,PROGRAM...] COMMAND [ARGUMENT...]
set -euo pipefail
IFS=, read -r -a programs <<<"$1"
shift
for program in "${programs[@]}"; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIPPED: $program is not installed"
    exit 77
  fi
done
exec "$@"
