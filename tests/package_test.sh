#!/usr/bin/env bash
# What a user installs: `cmake --install` into a prefix, or the Debian package `cpack -G DEB`
# builds. Either tree holds exactly the programs, the manual pages, the README, the licence and
# the example menus, and its programs join and split the example menu; the package also passes
# lintian at every level, info included, but for the tags its overrides name (message texts
# whose spelling is the programs' own).
#   package_test.sh install|deb|lintian BUILD_DIR [viewer]
# With "viewer", the build has pageview: the tree also holds it, its manual page and the
# licence of its console font.
set -euo pipefail
mode=$1 build=$(realpath "$2") source=$(realpath "$(dirname "$0")/..") viewer=${3:-}
programs=(pageweld pagesnip)
[ -n "$viewer" ] && programs+=(pageview)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The files of the tree under `prefix`; `mode` deb adds what Debian's policy asks of a package:
# compressed manual pages, the changelog and the copyright file in place of LICENSE, and the
# lintian overrides.
expected_files() {
  local prefix=$1 mode=$2 z=
  [ "$mode" = deb ] && z=.gz
  {
    printf '%s\n' \
      "$prefix/bin/pagesnip" \
      "$prefix/bin/pageweld" \
      "$prefix/share/doc/pageweld/README.md" \
      "$prefix/share/man/man1/pagesnip.1$z" \
      "$prefix/share/man/man1/pageweld.1$z" \
      "$prefix/share/man/man5/pagemenu.5$z"
    if [ -n "$viewer" ]; then
      printf '%s\n' "$prefix/bin/pageview" "$prefix/share/man/man1/pageview.1$z" \
        "$prefix/share/doc/pageweld/console-font-copyright.txt"
    fi
    for example in "$source"/examples/*.dis "$source"/examples/*.cmd; do
      echo "$prefix/share/doc/pageweld/examples/$(basename "$example")"
    done
    if [ "$mode" = deb ]; then
      printf '%s\n' "$prefix/share/doc/pageweld/changelog.gz" "$prefix/share/doc/pageweld/copyright" \
        "$prefix/share/lintian/overrides/pageweld"
    else
      echo "$prefix/share/doc/pageweld/LICENSE"
    fi
  } | LC_ALL=C sort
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
  if [ -n "$viewer" ]; then
    out=$(cd "$work/run" && "$prefix/bin/pageview" --plain main | head -1) ||
      fail "installed pageview exits $?"
    [ "$out" = "  1  Read messages" ] || fail "installed pageview drew: $out"
    grep -q "Bolkhovityanov" "$prefix/share/doc/pageweld/console-font-copyright.txt" ||
      fail "the console font's licence does not name its author"
  fi
}

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" ||
      { cat "$work/install.log"; fail "cmake --install failed"; }
    diff <(expected_files "$work/prefix" install) <(find "$work/prefix" -type f | LC_ALL=C sort) ||
      fail "the installed tree holds other files than these"
    runs_the_example "$work/prefix"
    # --strip, as the README shows it, leaves no symbol table in the programs.
    cmake --install "$build" --prefix "$work/stripped" --strip > "$work/install.log" ||
      { cat "$work/install.log"; fail "cmake --install --strip failed"; }
    for program in "${programs[@]}"; do
      [[ $(file "$work/stripped/bin/$program") == *", stripped"* ]] ||
        fail "--strip left $program unstripped: $(file "$work/stripped/bin/$program")"
    done
    ;;
  lintian)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
    # Every tag down to the info level (-I), overridden ones shown (O:) with their reasons (N:).
    # Any tag but an overridden one fails, at any level; so does an override that matches nothing
    # (lintian tags it), and an overridden tag other than the message texts' spelling.
    report=$(lintian -I --show-overrides "$work"/out/*.deb 2>&1) || true
    echo "lintian -I --show-overrides on $(basename "$work"/out/*.deb):"
    echo "${report:-(nothing)}"
    tags=$(grep -vE '^(O|N): |^running with root privileges is not recommended!$' <<<"$report" ||
           true)
    [ -z "$tags" ] || fail "lintian reports tags that are not overridden:"$'\n'"$tags"
    overridden=$(sed -n 's/^O: pageweld: \([^ ]*\) .*\[\([^]:]*\).*/\1 \2/p' <<<"$report" |
                 LC_ALL=C sort -u)
    expected_overrides=$'spelling-error-in-binary usr/bin/pagesnip\nspelling-error-in-binary usr/bin/pageweld\ntypo-in-manual-page usr/share/man/man1/pagesnip.1.gz'
    [ -n "$viewer" ] &&
      expected_overrides=$'spelling-error-in-binary usr/bin/pagesnip\nspelling-error-in-binary usr/bin/pageview\nspelling-error-in-binary usr/bin/pageweld\ntypo-in-manual-page usr/share/man/man1/pagesnip.1.gz\ntypo-in-manual-page usr/share/man/man1/pageview.1.gz'
    # Static-pie programs (MENU_STATIC_PIE) name no library they need, which lintian tags as
    # it would a shared library's lack; that tag is overridden for them, and only for them.
    static=$(for program in "${programs[@]}"; do
      readelf -d "$build/$program" | grep -q '(NEEDED)' ||
        echo "shared-library-lacks-prerequisites usr/bin/$program"
    done)
    expected_overrides=$(printf '%s\n' "$static" "$expected_overrides" | sed '/^$/d' | LC_ALL=C sort)
    [ "$overridden" = "$expected_overrides" ] ||
      fail "lintian's overridden tags are not the splitter's message text and the static programs':"$'\n'"$overridden"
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
    diff <(expected_files ./usr deb) <(awk '{print $6}' <<<"$listing" | LC_ALL=C sort) ||
      fail "the package holds other files than these"
    not_root=$(awk '$2 != "root/root"' <<<"$listing")
    [ -z "$not_root" ] || fail "files not owned by root:"$'\n'"$not_root"
    for program in "${programs[@]}"; do
      [[ $'\n'$listing$'\n' =~ $'\n'-rwxr-xr-x\ [^$'\n']*\ \./usr/bin/$program$'\n' ]] ||
        fail "$program is not installed executable"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = pageweld ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    [[ $(dpkg-deb -f "$deb" Maintainer) =~ \<.+@.+\> ]] || fail "no maintainer address"
    depends=$(dpkg-deb -f "$deb" Depends)
    dpkg-deb -x "$deb" "$work/root"
    # Depends names the shared libraries the programs load: libc6 when a program is linked
    # to the shared C library (libstdc++ and libgcc are linked in, MENU_STATIC_RUNTIME), and
    # nothing when all are static-pie (MENU_STATIC_PIE).
    needed=$(for program in "${programs[@]}"; do
      readelf -d "$work/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
    done | LC_ALL=C sort -u | tr '\n' ' ')
    if [ -z "$needed" ]; then
      [ -z "$depends" ] || fail "static programs, yet Depends: $depends"
    else
      [[ $depends == *libc6* ]] || fail "Depends lacks libc6: $depends"
      others=$(tr ' ' '\n' <<<"$needed" | grep -vxE 'libc\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+|' || true)
      [ -z "$others" ] || fail "the programs load other libraries than the C library's: $others"
    fi
    runs_the_example "$work/root/usr"
    doc=$work/root/usr/share/doc/pageweld
    # Compressed as gzip -9n does it: no name and no time stamp in the header, so the same
    # bytes on every build; and the same text as the source.
    for page in docs/pageweld.1 docs/pagesnip.1 docs/pagemenu.5 docs/pageview.1; do
      section=${page##*.}
      packed=$work/root/usr/share/man/man$section/$(basename "$page").gz
      [ -f "$packed" ] || continue
      cmp <(gzip -9n < "$source/$page") "$packed" || fail "$page is not packed as gzip -9n packs it"
    done
    [ "$(zcat "$doc/changelog.gz" | head -1)" = "pageweld ($version) unstable; urgency=medium" ] ||
      fail "changelog.gz does not start with this version's entry: $(zcat "$doc/changelog.gz" | head -1)"
    [ "$(sed -n 1p "$doc/copyright")" = \
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
      fail "copyright is not machine-readable"
    grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
      fail "copyright does not name the holder of LICENSE"
    # One licence file: copyright holds LICENSE's text (each line indented, blank ones as " .").
    cmp <(sed -e 's/^$/./' -e 's/^/ /' "$source/LICENSE") \
        <(sed -n '/^License: Expat$/,/^$/p' "$doc/copyright" | tail -n +2 | sed '/^$/d') ||
      fail "copyright does not hold the text of LICENSE"
    for program in "${programs[@]}"; do
      readelf -S "$work/root/usr/bin/$program" | grep -q '\.comment' &&
        fail "the package's $program has a .comment section"
      header=$(readelf -d -h "$work/root/usr/bin/$program")
      [[ $header == *"DYN (Position-Independent Executable file)"* ]] ||
        fail "the package's $program is not position-independent"
      [[ $header == *"BIND_NOW"* ]] || fail "the package's $program is not linked with -z now"
      readelf -l "$work/root/usr/bin/$program" | grep -q GNU_RELRO ||
        fail "the package's $program has no read-only relocations (-z relro)"
      if [ -n "$needed" ]; then
        symbols=$(readelf --dyn-syms -W "$work/root/usr/bin/$program")
        [[ $symbols == *" __stack_chk_fail@"* ]] || fail "the package's $program has no stack protector"
        [[ $symbols =~ \ __[a-z]+_chk@ ]] || fail "the package's $program calls no fortified function"
      fi
    done
    # A static program has no imports to show its stack protector and fortified calls (the C
    # library's own code has both): the programs' own objects, in the build's libraries, call
    # them.
    if [ -z "$needed" ]; then
      declare -A own=([pageweld]=joiner_lib [pagesnip]=splitter_lib [pageview]=viewer_lib)
      for program in "${programs[@]}"; do
        calls=$(nm -u "$build/libcommon.a" "$build/lib${own[$program]}.a")
        [[ $calls == *" __stack_chk_fail"* ]] || fail "$program's code has no stack protector"
        [[ $calls =~ \ __[a-z]+_chk$'\n' ]] || fail "$program's code calls no fortified function"
      done
    fi
    for program in "${programs[@]}"; do
      [[ $(file "$work/root/usr/bin/$program") == *", stripped"* ]] ||
        fail "the package's $program is not stripped"
    done
    ;;
  *)
    echo "usage: $0 install|deb|lintian BUILD_DIR"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "$mode: all checks passed"
