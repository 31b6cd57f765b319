#!/usr/bin/env bash
# What a user installs: `cmake --install` into a prefix, or the Debian package `cpack -G DEB`
# builds. Either tree holds exactly the programs, the manual pages, the README and the example
# menus, and its programs join and split the example menu.
#   package_test.sh install|deb BUILD_DIR
set -euo pipefail
mode=$1 build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected_files() {
  local prefix=$1
  printf '%s\n' \
    "$prefix/bin/pagesnip" \
    "$prefix/bin/pageweld" \
    "$prefix/share/doc/pageweld/README.md" \
    "$prefix/share/doc/pageweld/examples/doors.cmd" \
    "$prefix/share/doc/pageweld/examples/doors.dis" \
    "$prefix/share/doc/pageweld/examples/files.cmd" \
    "$prefix/share/doc/pageweld/examples/files.dis" \
    "$prefix/share/doc/pageweld/examples/main.cmd" \
    "$prefix/share/doc/pageweld/examples/main.dis" \
    "$prefix/share/man/man1/pagesnip.1" \
    "$prefix/share/man/man1/pageweld.1" \
    "$prefix/share/man/man5/pagemenu.5"
}

# The installed programs join the installed example and split it back to the same text.
runs_the_example() {
  local prefix=$1
  mkdir "$work/run" "$work/run/split"
  cp "$prefix/share/doc/pageweld/examples/main.dis" "$prefix/share/doc/pageweld/examples/main.cmd" \
    "$work/run/"
  local out
  out=$(cd "$work/run" && "$prefix/bin/pageweld" main) || fail "installed pageweld exits $?"
  [ "$out" = $'PAGEWELD version 0.2\nFew, its done.' ] || fail "installed pageweld printed: $out"
  cp "$work/run/main.mnu" "$work/run/split/"
  out=$(cd "$work/run/split" && "$prefix/bin/pagesnip" main) || fail "installed pagesnip exits $?"
  [ "$out" = $'PAGESNIP version 0.2\nFew, its done.' ] || fail "installed pagesnip printed: $out"
  cmp "$work/run/main.cmd" "$work/run/split/main.cmd" || fail "installed programs lose main.cmd"
  cmp "$work/run/main.dis" "$work/run/split/main.dis" || fail "installed programs lose main.dis"
}

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" ||
      { cat "$work/install.log"; fail "cmake --install failed"; }
    diff <(expected_files "$work/prefix") <(find "$work/prefix" -type f | sort) ||
      fail "the installed tree holds other files than these"
    runs_the_example "$work/prefix"
    ;;
  deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
    debs=("$work"/out/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
    deb=${debs[0]}
    version=$(sed -n 's/^project(pageweld VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
    [ "$(basename "$deb")" = "pageweld_${version}_$(dpkg --print-architecture).deb" ] ||
      fail "package file is named $(basename "$deb")"
    # Regular files, as dpkg-deb -c lists them: mode, owner, size, date, time, path.
    listing=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/')
    diff <(expected_files ./usr) <(awk '{print $6}' <<<"$listing" | sort) ||
      fail "the package holds other files than these"
    not_root=$(awk '$2 != "root/root"' <<<"$listing")
    [ -z "$not_root" ] || fail "files not owned by root:"$'\n'"$not_root"
    for program in pageweld pagesnip; do
      [[ $'\n'$listing$'\n' =~ $'\n'-rwxr-xr-x\ [^$'\n']*\ \./usr/bin/$program$'\n' ]] ||
        fail "$program is not installed executable"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = pageweld ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    [[ $(dpkg-deb -f "$deb" Maintainer) =~ \<.+@.+\> ]] || fail "no maintainer address"
    depends=$(dpkg-deb -f "$deb" Depends)
    # libstdc++ and libgcc are linked into the programs (MENU_STATIC_RUNTIME): libc6 is left.
    for library in libc6; do
      [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
    done
    dpkg-deb -x "$deb" "$work/root"
    runs_the_example "$work/root/usr"
    ;;
  *)
    echo "usage: $0 install|deb BUILD_DIR"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "$mode: all checks passed"
