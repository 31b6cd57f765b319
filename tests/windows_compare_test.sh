#!/usr/bin/env bash
# The Windows programs, run under Wine, against the Linux programs on one table of cases: each
# case runs both in directories made alike and requires the same exit status, the same
# standard output and standard error (CR LF on Windows where Linux has LF) and the same files,
# byte for byte.
# Exits 77 (skipped) when the Windows build or Wine is not there.
# pageview's drawing and listing on standard output are the same bytes on both systems (LF line
# ends: $raw_stdout=1), and so are its pages and pictures.
#   windows_compare_test.sh PAGEWELD PAGESNIP WINDOWS_BUILD_DIR EXAMPLES_DIR [PAGEVIEW]
set -uo pipefail
skip_status=77  # CTest: skipped
[ -n "${MENU_REQUIRE_WINE:-}" ] && skip_status=1
here=$(dirname "$(realpath "$0")")
linux_pageweld=$(realpath "$1") linux_pagesnip=$(realpath "$2") windows=$3 examples=$(realpath "$4")
linux_pageview=${5:+$(realpath "$5")}
for program in pageweld pagesnip; do
  if [ ! -f "$windows/$program.exe" ]; then
    echo "SKIPPED: $program.exe is not built in $windows (cmake --preset windows && cmake --build --preset windows)"
    exit "$skip_status"
  fi
done
windows=$(realpath "$windows")
wine_run=("$(command -v bash)" "$here/wine_run.sh")
"${wine_run[@]}" --boot || exit $?
"${wine_run[@]}" --persist

work=$(mktemp -d)
chmod 755 "$work"  # the Linux side of a case may run as nobody
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chmod -R u+w "$work"
  rm -rf "$work"
  "${wine_run[@]}" --stop
}
trap cleanup EXIT
failures=0 cases=0 skipped=0
fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }

# C:\-style form of an absolute Linux path, as Wine's drive Z: shows it.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# The error texts of the cases: the C library's on Linux, the system's own on Windows, as Wine
# words them (Windows itself says "The system cannot find the file specified.", ...). Wine has
# no text for a directory given for a file: there both say the C library's "Is a directory".
system_texts=$(printf '%s\t%s\n' \
  'No such file or directory' 'File not found.' \
  'Permission denied' 'Access denied.' \
  'No space left on device' 'Disk full.')

# compare NAME PROGRAM SETUP LINUX_ARG... -- WINDOWS_ARG...
# SETUP runs in each case directory. In the arguments and in $from/$to, @DIR@ stands for the
# case directory (as each system writes it); an argument @--@ is the programs' "--". $from/$to: what the Linux output says where the
# Windows output says something else (a path written with "\"). $nobody=1: the Linux program
# runs as user nobody when run by root (a read-only file stops nobody, and any Windows user).
# $small_device=1: each case directory is a 64 KiB tmpfs. $closed_stdout=1: the programs run
# with standard output closed. $eilseq=1: the Linux status 84 (EILSEQ) is the Windows C
# runtime's 42, and so is the number in the fatal line.
from='' to='' nobody='' small_device='' closed_stdout='' eilseq='' raw_stdout=''
compare() {
  case_name=$1 program=$2 setup=$3
  shift 3
  local linux_args=() windows_args=() seen_separator=''
  for arg in "$@"; do
    if [ -z "$seen_separator" ] && [ "$arg" = -- ]; then
      seen_separator=1
    elif [ -z "$seen_separator" ]; then
      linux_args+=("$arg")
    else
      windows_args+=("$arg")
    fi
  done
  cases=$((cases + 1))
  local l=$work/linux/$case_name w=$work/windows/$case_name
  local wdir
  wdir=$(windows_path "$w")
  mkdir -p "$l" "$w"
  if [ -n "$small_device" ]; then
    if ! mount -t tmpfs -o size=64k tmpfs "$l" 2>/dev/null; then
      echo "SKIP: $case_name: no tmpfs could be mounted (needs root)"
      skipped=$((skipped + 1)) cases=$((cases - 1))
      small_device=''
      return
    fi
    mounts+=("$l")
    mount -t tmpfs -o size=64k tmpfs "$w" && mounts+=("$w")
  fi
  (cd "$l" && "$setup") && (cd "$w" && "$setup") || { fail "setup $setup failed"; return; }
  local i
  for i in "${!linux_args[@]}"; do linux_args[i]=${linux_args[i]//@DIR@/$l}; done
  for i in "${!windows_args[@]}"; do windows_args[i]=${windows_args[i]//@DIR@/$wdir}; done
  # @--@ is the programs' own "--", which cannot stand for itself here.
  for i in "${!linux_args[@]}"; do [ "${linux_args[i]}" = @--@ ] && linux_args[i]=--; done
  for i in "${!windows_args[@]}"; do [ "${windows_args[i]}" = @--@ ] && windows_args[i]=--; done
  local as_user=()
  if [ -n "$nobody" ] && [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$l"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  local linux_program=$linux_pageweld
  [ "$program" = pagesnip ] && linux_program=$linux_pagesnip
  [ "$program" = pageview ] && linux_program=$linux_pageview
  local linux_status windows_status
  if [ -n "$closed_stdout" ]; then
    (cd "$l" && "$linux_program" "${linux_args[@]}") >&- 2>"$work/$case_name.linux-err" </dev/null
    linux_status=$?
    (cd "$w" && "${wine_run[@]}" "$windows/$program.exe" "${windows_args[@]}") >&- \
      2>"$work/$case_name.windows-err" </dev/null
    windows_status=$?
    : >"$work/$case_name.linux"
    : >"$work/$case_name.windows"
  else
    (cd "$l" && "${as_user[@]}" "$linux_program" "${linux_args[@]}") \
      >"$work/$case_name.linux" 2>"$work/$case_name.linux-err" </dev/null
    linux_status=$?
    (cd "$w" && "${wine_run[@]}" "$windows/$program.exe" "${windows_args[@]}") \
      >"$work/$case_name.windows" 2>"$work/$case_name.windows-err" </dev/null
    windows_status=$?
  fi
  local expected_status=$linux_status
  if [ -n "$eilseq" ]; then
    [ "$linux_status" = 84 ] || fail "exit status $linux_status on Linux, not EILSEQ (84)"
    expected_status=42 from='Runtime error 084 at' to='Runtime error 042 at'
  fi
  [ "$expected_status" = "$windows_status" ] ||
    fail "exit status $linux_status on Linux, $windows_status on Windows"
  # The Linux lines as Windows writes them: each LF after a CR, paths with "\", and on standard
  # error the system's own text for an error.
  local stream stream_name texts
  for stream in '' -err; do
    stream_name=output
    texts=''
    [ -n "$stream" ] && stream_name=error texts=$system_texts
    local crlf=1
    [ -z "$stream" ] && [ -n "$raw_stdout" ] && crlf=''
    CRLF=$crlf FROM=${from//@DIR@/$l} TO=${to//@DIR@/$wdir} TEXTS=$texts perl -pe \
      'BEGIN { binmode STDIN; binmode STDOUT; %t = map { split /\t/ } split /\n/, $ENV{TEXTS} }
       s/\Q$ENV{FROM}\E/$ENV{TO}/g if length $ENV{FROM};
       s/: ([^:\n]+)$/exists $t{$1} ? ": $t{$1}" : ": $1"/e;
       s/\n/\r\n/g if $ENV{CRLF}' \
      <"$work/$case_name.linux$stream" >"$work/$case_name.expected$stream"
    cmp -s "$work/$case_name.expected$stream" "$work/$case_name.windows$stream" ||
      fail "standard $stream_name differs; Linux, then Windows:"$'\n'"$(od -c "$work/$case_name.linux$stream" | head -20)"$'\n'"$(od -c "$work/$case_name.windows$stream" | head -20)"
  done
  local files
  files=$(diff -r --no-dereference "$l" "$w" 2>&1) || fail "the files differ:"$'\n'"$files"
  from='' to='' nobody='' small_device='' closed_stdout='' eilseq='' raw_stdout=''
}

# break_case NAME PROGRAM INPUT OUTPUT: the program blocked reading INPUT, a FIFO, over an
# existing OUTPUT, then a keyboard break (SIGINT, which Wine hands to the console control
# handler as Ctrl-C): status 255, nothing printed after the banner, OUTPUT as it was and no
# temporary file left, alike on both systems.
break_case() {
  case_name=$1
  local program=$2 input=$3 output=$4
  cases=$((cases + 1))
  local side dir status
  for side in linux windows; do
    dir=$work/$side/$case_name
    mkdir -p "$dir"
    (cd "$dir" && examples_main && printf 'old\r\n' >"$output" && rm -f "$input" && mkfifo "$input")
    # A writer holds the FIFO open, so that the program's read blocks and its open does not.
    sleep 60 <>"$dir/$input" &
    local holder=$!
    local command=("$linux_pageweld")
    [ "$program" = pagesnip ] && command=("$linux_pagesnip")
    [ "$side" = windows ] && command=("${wine_run[@]}" "$windows/$program.exe")
    # Standard error is kept: if Wine fails to start the program, it says why there.
    (cd "$dir" && exec "${command[@]}" main) >"$work/$case_name.$side" \
      2>"$work/$case_name.$side.err" </dev/null &
    local pid=$!
    # Blocked once its temporary output exists.
    local tries=0
    while [ -z "$(find "$dir" -name ".$output.*" -print -quit)" ] && [ $tries -lt 300 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -INT "$pid"
    wait "$pid"
    status=$?
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    rm -f "$dir/$input"
    [ "$status" = 255 ] ||
      fail "exit status $status on $side, not 255; standard error: $(cat "$work/$case_name.$side.err")"
    [ "$(cat "$dir/$output")" = $'old\r' ] || fail "$output changed on $side"
    local left
    left=$(find "$dir" -name ".*" -type f)
    [ -z "$left" ] || fail "temporary files left on $side: $left"
  done
  cmp -s "$work/$case_name.linux" <(sed 's/\r$//' "$work/$case_name.windows") ||
    fail "standard output differs: $(cat -A "$work/$case_name.linux") against $(cat -A "$work/$case_name.windows")"
}

# --- Set-ups: each makes the files of one case in the current directory ----------------------
examples_main() { cp "$examples"/main.dis "$examples"/main.cmd .; }
examples_all() { cp "$examples"/*.dis "$examples"/*.cmd .; }
menus_all() {
  examples_all
  local name
  for name in *.cmd; do
    name=${name%.cmd}
    "$linux_pageweld" "$name" >/dev/null && rm "$name.dis" "$name.cmd"
  done
}
warnings() {
  printf '7 1 Warnings\r\n5 /SEC=abc /XYZ=1 /hot=q\r\n' >w.cmd
  printf 'one\r\n' >w.dis
}
# Every kind of standard-error line the joiner has, one or more a line.
diagnostics() {
  printf '300 x /SEC=1\r\n5 /SEC 10 /FGC=3 /SEC=70000 /N5=-1 /HOT=#x /NA=5 /N33=1\r\n' >d.cmd
  printf '\r\n256 /=5 junk HOT=3 \t/SEC=1 /XYZ=1 /SECURITY=5 /HOTKEY=1 /MISSION=x\r\n' >>d.cmd
  printf '7 x\nb=1\r\n8\r\n' >>d.cmd
  printf 'one\r\n' >d.dis
}
more_display_lines() { printf '7 0 m\r\n5\r\n' >m.cmd; printf 'one\r\ntwo\r\nthree\r\n' >m.dis; }
empty_command_file() { : >e.cmd; printf 'one\r\n' >e.dis; }
bad_function() {
  printf '7 1 Header\r\n5 /SEC=10\r\n8x /SEC=20\r\n' >bad.cmd
  printf 'one\r\ntwo\r\n' >bad.dis
}
short_menu() { examples_main; "$linux_pageweld" main >/dev/null && head -c 465 main.mnu >short.mnu; rm main.*; }
empty_dir() { :; }
directory_display() { examples_main; rm main.dis; mkdir main.dis; }
directory_menu_output() { examples_main; mkdir main.mnu; }
directory_command_output() { menus_all; printf 'edited\r\n' >main.dis; mkdir main.cmd; }
read_only_menu() { examples_main; printf 'old menu' >main.mnu; chmod 444 main.mnu; }
read_only_command() { menus_all; printf 'edited\r\n' >main.dis; printf 'old\r\n' >main.cmd; chmod 444 main.cmd; }
linked_menu() { examples_main; mkdir real; printf 'old' >real/main.mnu; ln -s real/main.mnu main.mnu; }
linked_command() {
  menus_all
  mkdir real
  printf 'old\r\n' >real/main.cmd
  touch -d '-2 hours' real/main.cmd  # older than the menu: no edits to keep
  ln -s real/main.cmd main.cmd
}
# A typo'd function number over a menu file that is a link: the file it leads to stays as it was.
linked_menu_bad_function() { bad_function; mkdir real; printf 'old' >real/bad.mnu; ln -s real/bad.mnu bad.mnu; }
in_subdirectory() { mkdir sub; (cd sub && examples_main); }
in_spaced_directory() { mkdir 'my menus'; (cd 'my menus' && examples_main); }
in_dotted_directory() { mkdir my.dir; (cd my.dir && examples_main); }
dotted_base() { cp "$examples"/main.dis menu.old.dis; cp "$examples"/main.cmd menu.old.cmd; }
non_ascii_base() { cp "$examples"/main.dis menü-меню.dis; cp "$examples"/main.cmd menü-меню.cmd; }
non_ascii_missing() { :; }
ctrl_z() {
  printf '7 1 Z\r\n5 /SEC=1\r\n6 /SEC=2\x1a\r\n9 /SEC=3\r\n' >z.cmd
  printf 'one\r\ntwo\x1athree\r\n' >z.dis
}
# 200 entries: a menu of 93,264 bytes, more than the 64 KiB device holds.
large_menu() {
  local i
  {
    printf '7 1 Large\r\n'
    for ((i = 1; i <= 200; i++)); do printf '%d /SEC=%d\r\n' $((i % 50)) "$i"; done
  } >large.cmd
  for ((i = 1; i <= 200; i++)); do printf 'line %d\r\n' "$i"; done >large.dis
}
# The same, with a bad function number on the last line: the records held before it do not fit,
# and that failure, the first, is the one reported.
large_menu_bad_end() { large_menu; printf '8x /SEC=1\r\n' >>large.cmd; }
bare_lf() {
  printf '7 1 LF\r\n5 /SEC=1\n6 /SEC=2\r\n' >lf.cmd
  printf 'one\ntwo\r\n' >lf.dis
}
# Text files as editors and tools write them: the examples with LF-only and CR CR LF line
# ends, CR runs, the 65,536 bytes that decide whether a file is LF-ended, UTF-8 and UTF-16.
with_line_ends() { # LINE_END: the examples' CR LF as LINE_END
  local f
  for f in "$examples"/*.dis "$examples"/*.cmd; do
    perl -pe "BEGIN { binmode STDIN; binmode STDOUT } s/\r\n/$1/g" <"$f" >"$(basename "$f")"
  done
}
lf_only() { with_line_ends '\n'; }
cr_cr_lf() { with_line_ends '\r\r\n'; }
cr_runs() {
  printf '7 1 Runs\r\r5 /SEC=1\r\r\r\n6 /SEC=2\r7\r8\r' >runs.cmd
  { printf 'one\r\rtwo'; head -c 70000 /dev/zero | tr '\0' '\r'; printf 'three\r\n'; } >runs.dis
}
lf_bound() { # the display file's one CR at offset $1
  printf '7 1 Bound\r\n1\r\n2\r\n3\r\n' >bound.cmd
  { printf 'a\n'; head -c $(($1 - 2)) /dev/zero | tr '\0' b; printf '\r\nc\n'; } >bound.dis
}
lf_bound_in() { lf_bound 65535; }
lf_bound_out() { lf_bound 65536; }
utf8_mark() {
  local f
  for f in "$examples"/welcome.dis "$examples"/welcome.cmd; do
    { printf '\xEF\xBB\xBF'; iconv -f CP437 -t UTF-8 "$f"; } >"$(basename "$f")"
  done
}
utf8_plain() { cp "$examples"/welcome.* . && for f in welcome.dis welcome.cmd; do iconv -f CP437 -t UTF-8 "$f" >"$f.u" && mv "$f.u" "$f"; done; }
utf16() { # ENCODING MARK
  local f
  for f in "$examples"/welcome.dis "$examples"/welcome.cmd; do
    { printf "$2"; iconv -f CP437 -t "$1" "$f"; } >"$(basename "$f")"
  done
}
utf16le() { utf16 UTF-16LE '\xFF\xFE'; }
utf16be() { utf16 UTF-16BE '\xFE\xFF'; }
ff_fe_cp437() {
  printf '\xFF\xFE Menu\r\nTwo\r\n' >ff.dis
  printf '7 1 \x82\r\n1 /SEC=1\r\n2\r\n' >ff.cmd
}
bad_utf8() {
  examples_main
  printf 'old menu' >main.mnu
  printf '\xEF\xBB\xBF7 1 Top\r\n1 /XYZ=1\r\n2 /MIS=\xE2\x9C\x93\r\n' >main.cmd
}
bad_utf16() {
  examples_main
  printf 'old menu' >main.mnu
  printf '\xFF\xFEA\0b\0\r\0\n\0\x13\x27' >main.dis
}
utf16le_plain() { utf16 UTF-16LE '\xFF\xFE'; }
c3_a9() { # "├⌐" in code page 437, é in UTF-8
  printf '\xC3\xA9 Caf\xC3\xA9\r\nTwo\r\n' >e.dis
  printf '7 1 \xC3\xA9\r\n1 /SEC=1\r\n2 /SEC=\xC3\xA9\r\n' >e.cmd
}
utf8_turns_bad() { # UTF-8 found, a byte FF past the window, on line 703
  { printf 'pad\r\n\xC3\xA9\r\n'; for i in $(seq 700); do printf '%098d\r\n' 0; done; } >late.dis
  perl -e 'BEGIN { binmode STDIN; binmode STDOUT } local $/; $_ = <STDIN>; substr($_, 65541, 1) = "\xFF"; print' \
    <late.dis >late.tmp && mv late.tmp late.dis
  { printf '7 0 \r\n'; for i in $(seq 702); do printf '1\r\n'; done; } >late.cmd
}
lacks_char() { # U+1F600 under --utf8
  printf 'ab\xF0\x9F\x98\x80\r\n' >smile.dis
  printf '7 0 \r\n1\r\n' >smile.cmd
}
odd_texts_menu() { # texts that would read back otherwise: ∩╗┐ first, and ├⌐
  printf '\xEF\xBB\xBFone\r\n\xC3\xA9\r\n' >odd.dis
  printf '7 1 \r\n1 /MIS=\xC3\xA9\r\n2\r\n' >odd.cmd
  "$linux_pageweld" --cp437 odd >/dev/null && rm odd.dis odd.cmd
}
welcome_menu() { cp "$examples"/welcome.* . && "$linux_pageweld" welcome >/dev/null && rm welcome.dis welcome.cmd; }
dotted_v2() { examples_main; cp "$examples"/welcome.dis main.v2.dis; cp "$examples"/welcome.cmd main.v2.cmd; }
dash_name() { cp "$examples"/main.dis ./-x.dis; cp "$examples"/main.cmd ./-x.cmd; }
# Every value the joiner cuts or loses, each warned of: texts over 135 characters (one cut
# inside an escape sequence), HOT and MIS, a colour above 15, a line over 4,096 characters and
# numbers too large for any field. An old menu file, which --strict leaves as it was.
cuts() {
  local i zeros
  {
    printf '7 0 '
    printf 'h%.0s' $(seq 136)
    printf '\r\n5 /HOT=AB /FGC=16 /SEC=99999999999 /MIS='
    printf 'm%.0s' $(seq 136)
    printf '\r\n6 /SEC=1O\r\n7 /SCE=100\r\n8 /SEC='
    zeros=$(printf '%04089d' 0)
    printf '%s /HOT=Z\r\n' "$zeros"
  } >c.cmd
  {
    printf 'one\r\n'
    for i in $(seq 13); do printf '\033[1;33m#1 '; done
    printf '\033[1;31m'
    for i in $(seq 6); do printf '\033[0;32m#2'; done
    printf '...\r\nthree\r\nfour\r\n'
  } >c.dis
  printf 'old' >c.mnu
}
# A menu whose entry has a colour above 15, split over old text files (older than the menu: no
# edits to keep, whatever the clock's tick).
high_colour() {
  printf '7 0 m\r\n5 /FGC=16 /BGC=200\r\n' >h.cmd
  printf 'one\r\n' >h.dis
  "$linux_pageweld" h >/dev/null
  printf 'old\r\n' >h.dis
  printf '7 0 old\r\n' >h.cmd
  touch -d '-2 hours' h.dis h.cmd
}
spaced_name() { cp "$examples"/main.dis 'my menus.dis'; cp "$examples"/main.cmd 'my menus.cmd'; }
utf16_without_mark() { cp "$examples"/main.dis u.dis; iconv -f CP437 -t UTF-16LE "$examples"/main.cmd >u.cmd; }
# Outputs that are inputs (through a link or a second name), text files edited since the menu.
display_is_menu() { menus_all; ln -s main.mnu main.dis; }
command_is_display() { menus_all; "$linux_pagesnip" -q main && ln -sf main.dis main.cmd; }
menu_is_command() { examples_main; ln -s main.cmd main.mnu; }
menu_is_display() { examples_main; ln main.dis main.mnu; }
edited_display() {
  menus_all
  "$linux_pagesnip" -q main && printf 'my edit\r\n' >>main.dis
  touch -d "@$(($(stat -c %Y main.mnu) + 60))" main.dis
}
joined_again() { examples_main; "$linux_pageweld" -q main; }

# --- The table ---------------------------------------------------------------------------------
for example in "$examples"/*.cmd; do
  example=$(basename "$example" .cmd)
  compare "join_$example" pageweld examples_all "$example" -- "$example"
  compare "split_$example" pagesnip menus_all "$example.mnu" -- "$example.mnu"
done
compare join_by_menu_name pageweld examples_main main.mnu -- main.mnu
closed_stdout=1 compare join_without_stdout pageweld examples_main main -- main
closed_stdout=1 compare split_without_stdout pagesnip menus_all doors -- doors
compare warnings pageweld warnings w -- w
compare diagnostics pageweld diagnostics d -- d
compare more_display_lines pageweld more_display_lines m -- m
compare empty_command_file pageweld empty_command_file e -- e
compare quiet_join pageweld warnings -q w -- -q w
compare quiet_split pagesnip menus_all --quiet main -- --quiet main
compare quiet_106 pageweld bad_function -q bad -- -q bad
compare bad_function_106 pageweld bad_function bad -- bad
compare short_menu_100 pagesnip short_menu short -- short
compare missing_display pageweld empty_dir main -- main
compare missing_menu pagesnip empty_dir main -- main
compare directory_display_21 pageweld directory_display main -- main
compare directory_menu_output pageweld directory_menu_output main -- main
compare directory_command_output pagesnip directory_command_output main -- main
nobody=1 compare read_only_menu pageweld read_only_menu main -- main
nobody=1 compare read_only_command pagesnip read_only_command main -- main
compare output_through_link pageweld linked_menu main -- main
compare output_through_link_split pagesnip linked_command main -- main
compare failed_run_through_link pageweld linked_menu_bad_function bad -- bad
from=sub/ to='sub\' compare backslash_path pageweld in_subdirectory sub/main -- 'sub\main'
compare forward_slash_on_windows pageweld in_subdirectory sub/main -- sub/main
from=sub/ to='sub\' compare backslash_path_missing pagesnip in_subdirectory sub/main -- 'sub\main'
from=@DIR@/ to='@DIR@\' compare drive_letter_path pageweld in_subdirectory @DIR@/sub/main -- '@DIR@\sub\main'
from=@DIR@/ to='@DIR@\' compare drive_letter_path_missing pagesnip empty_dir @DIR@/main.mnu -- '@DIR@\main.mnu'
compare drive_relative_path pageweld examples_main main -- Z:main
from=main to=Z:main compare drive_relative_path_missing pagesnip empty_dir main -- Z:main
from='my menus/' to='my menus\' compare blank_in_path pageweld in_spaced_directory 'my menus/main' -- 'my menus\main'
from='my menus/' to='my menus\' compare blank_in_path_missing pagesnip in_spaced_directory 'my menus/main' -- 'my menus\main'
from=my.dir/ to='my.dir\' compare dot_in_directory pageweld in_dotted_directory my.dir/main -- 'my.dir\main'
compare dotted_base_name pageweld dotted_base menu.old.mnu -- menu.old.mnu
compare dotted_base_name_split pagesnip dotted_base menu.old.mnu -- menu.old.mnu
compare wildcard_name_missing pagesnip empty_dir 'a*b' -- 'a*b'
compare non_ascii_base_name pageweld non_ascii_base menü-меню -- menü-меню
compare non_ascii_base_name_missing pagesnip non_ascii_missing menü.mnu -- menü.mnu
compare ctrl_z pageweld ctrl_z z -- z
compare bare_lf pageweld bare_lf lf -- lf
for example in "$examples"/*.cmd; do
  example=$(basename "$example" .cmd)
  compare "lf_only_$example" pageweld lf_only "$example" -- "$example"
  compare "cr_cr_lf_$example" pageweld cr_cr_lf "$example" -- "$example"
done
compare cr_runs pageweld cr_runs runs -- runs
compare lf_bound_cr_at_65535 pageweld lf_bound_in bound -- bound
compare lf_bound_cr_at_65536 pageweld lf_bound_out bound -- bound
compare utf8_with_mark pageweld utf8_mark welcome -- welcome
compare utf8_option pageweld utf8_plain --utf8 welcome -- --utf8 welcome
compare utf16_le pageweld utf16le welcome -- welcome
compare utf16_be pageweld utf16be welcome -- welcome
compare ff_fe_code_page_437 pageweld ff_fe_cp437 ff -- ff
eilseq=1 compare bad_utf8_84 pageweld bad_utf8 main -- main
eilseq=1 compare bad_utf16_84 pageweld bad_utf16 main -- main
compare split_utf8 pagesnip welcome_menu --utf8 welcome -- --utf8 welcome
compare utf8_without_mark pageweld utf8_plain welcome -- welcome
compare utf16_le_with_utf8_option pageweld utf16le_plain --utf8 welcome -- --utf8 welcome
compare c3_a9_as_utf8 pageweld c3_a9 e -- e
compare c3_a9_with_cp437 pageweld c3_a9 --cp437 e -- --cp437 e
compare utf8_mark_with_cp437 pageweld utf8_mark --cp437 welcome -- --cp437 welcome
eilseq=1 compare utf8_turns_bad_84 pageweld utf8_turns_bad late -- late
eilseq=1 compare lacks_character_84 pageweld lacks_char --utf8 smile -- --utf8 smile
compare split_would_read_otherwise pagesnip odd_texts_menu odd -- odd
compare split_with_cp437 pagesnip odd_texts_menu --cp437 odd -- --cp437 odd
compare utf8_and_cp437 pageweld empty_dir --utf8 --cp437 a -- --utf8 --cp437 a
compare dotted_base_v2 pageweld dotted_v2 main.v2 -- main.v2
compare dash_name_after_options_end pageweld dash_name @--@ -x -- @--@ -x
compare dash_name_dot_slash pageweld dash_name ./-x -- ./-x
compare unknown_option pageweld dash_name --utf-8 main -- --utf-8 main
compare dash_name_as_option pagesnip dash_name -x -- -x
compare display_is_menu_22 pagesnip display_is_menu main -- main
compare command_is_display_22 pagesnip command_is_display main -- main
compare menu_is_command_22 pageweld menu_is_command main -- main
compare menu_is_display_22 pageweld menu_is_display main -- main
compare edited_display_kept_17 pagesnip edited_display main -- main
compare edited_display_forced pagesnip edited_display -f main -- -f main
compare unchanged_menu_joined_again pageweld joined_again main -- main
compare force_is_the_splitters pageweld examples_main --force main -- --force main
small_device=1 compare disk_full_101 pageweld large_menu large -- large
small_device=1 compare disk_full_before_106 pageweld large_menu_bad_end large -- large
break_case break_joiner pageweld main.cmd main.mnu
break_case break_splitter pagesnip main.mnu main.dis
compare no_argument pageweld empty_dir -- 
compare two_arguments pagesnip empty_dir a b -- a b
compare help_long pageweld empty_dir --help -- --help
compare help_short pagesnip empty_dir -h -- -h
compare help_slash pageweld empty_dir '/?' -- '/?'
compare version pagesnip empty_dir --version -- --version
compare three_arguments pageweld empty_dir a b c -- a b c
compare cuts_warned pageweld cuts c -- c
compare strict_join pageweld cuts --strict c -- --strict c
compare strict_join_without_warnings pageweld examples_main --strict main -- --strict main
compare split_high_colour pagesnip high_colour h -- h
compare strict_split pagesnip high_colour --strict h -- --strict h
compare utf16_without_mark pageweld utf16_without_mark u -- u
compare help_wins pageweld empty_dir --bogus main --help -- --bogus main --help
compare version_wins pagesnip empty_dir main --version -- main --version
compare strict_unknown_option pagesnip empty_dir --Strict main -- --Strict main
compare name_not_quoted pageweld spaced_name my menus -- my menus
compare name_not_quoted_split pagesnip spaced_name -q my menus.mnu -- -q my menus.mnu

# --- pageview: the drawing, the listing, the page and the picture of every example, its notes
# and its failures.
view_notes() {
  printf 'one\r\n\033[?25ltwo\033[6n\r\n' > notes.dis
  for i in $(seq 1 30); do printf 'line %d\r\n' "$i"; done >> notes.dis
}
view_bad_utf8() { printf '\xEF\xBB\xBFok\r\n\xE2\x9C\x93\r\n' > main.dis; }
if [ -n "$linux_pageview" ] && [ -f "$windows/pageview.exe" ]; then
  for example in "$examples"/*.cmd; do
    example=$(basename "$example" .cmd)
    raw_stdout=1 compare "view_$example" pageview menus_all "$example" -- "$example"
    raw_stdout=1 compare "view_list_$example" pageview menus_all --list "$example" -- --list "$example"
    raw_stdout=1 compare "view_display_$example" pageview examples_all --plain "$example.dis" -- \
      --plain "$example.dis"
    compare "view_files_$example" pageview menus_all --html "$example.html" --png "$example.png" \
      "$example" -- --html "$example.html" --png "$example.png" "$example"
  done
  raw_stdout=1 compare view_notes pageview view_notes notes.dis -- notes.dis
  raw_stdout=1 compare view_utf8_display pageview utf8_mark welcome.dis -- welcome.dis
  raw_stdout=1 compare view_50_rows pageview menus_all --rows 50 main -- --rows 50 main
  compare view_missing pageview empty_dir main -- main
  compare view_short_100 pageview short_menu short -- short
  compare view_bad_rows pageview empty_dir --rows 30 main -- --rows 30 main
  compare view_unknown_option pageview empty_dir --utf-8 main -- --utf-8 main
  compare view_version pageview empty_dir --version -- --version
  compare view_strict_is_no_option pageview empty_dir --strict main -- --strict main
  compare view_help_wins pageview empty_dir --rows 30 main -h -- --rows 30 main -h
  eilseq=1 compare view_bad_utf8_84 pageview view_bad_utf8 main.dis -- main.dis
elif [ -n "$linux_pageview" ]; then
  echo "FAIL: pageview.exe is not built in $windows"
  failures=$((failures + 1))
fi

echo "$((cases - failures)) passed, $failures failed, $skipped skipped"
[ "$failures" = 0 ]
