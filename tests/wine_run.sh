#!/usr/bin/env bash
# Runs a Windows program under Wine with the program's own exit status, in a scratch Wine prefix
# that is made on first use. Without Wine it says so and exits 77, which CTest reports as
# skipped.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENT...]    (wine_run.sh --boot only makes the prefix)
set -uo pipefail

wine=${MENU_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$wine" ]; then
  echo "skipped: wine64 not found (Debian package wine64)"
  exit 77
fi

export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/pageweld-wine-$(id -u)}
export WINEDEBUG=-all
# No window, no dialogs: a test runs on a machine without a display.
export DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 </dev/null
  "${wine%64}server" -w 2>/dev/null || wineserver -w 2>/dev/null || true
fi
if [ "${1:-}" = --boot ]; then
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX"; exit 1; }
  exit 0
fi
exec "$wine" "$@"
