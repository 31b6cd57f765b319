#!/usr/bin/env bash
# Runs a Windows program under Wine with the program's own exit status, in a scratch Wine prefix
# that is made on first use. Without Wine it says so and exits 77, which CTest reports as
# skipped; with MENU_REQUIRE_WINE set (as CI sets it) it fails instead.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENT...]
#        wine_run.sh --boot    only makes the prefix
#        wine_run.sh --persist keeps the prefix's Wine server up until --stop
#        wine_run.sh --stop    ends the prefix's Wine server, which else lingers a while
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1

# MENU_WINE names the Wine loader to use; otherwise the first found of these.
wine=''
for candidate in ${MENU_WINE:-wine64 /usr/lib/wine/wine64 wine}; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "SKIPPED: wine64 is not installed"
  exit "$skip_status"
fi

export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/pageweld-wine-$(id -u)}
export WINEDEBUG=-all
# No window, no dialogs: a test runs on a machine without a display.
export DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "${1:-}" = --persist ]; then
  # A server that stays up until --stop: one that ends between two programs (3 s after the
  # last one by default) can reset the connection of the next ("wine client error ...
  # Connection reset by peer"). A server left from an earlier run is waited for first, and
  # ended if it does not end on its own (one an earlier --persist left).
  server=$(command -v "${wine%64}server" || command -v wineserver) || exit 0
  timeout 10 "$server" -w 2>/dev/null || "$server" -k 2>/dev/null
  "$server" -p 2>/dev/null
  exit 0
fi
if [ "${1:-}" = --stop ]; then
  "${wine%64}server" -k 2>/dev/null || wineserver -k 2>/dev/null
  exit 0
fi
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
