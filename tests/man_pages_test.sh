#!/usr/bin/env bash
# The manual pages: each renders without a single groff warning, every transcript and usage
# text they show is what the built programs print (both streams, as a terminal shows them),
# status included, and each page lists every message its program's code can print.
#   man_pages_test.sh PAGEWELD PAGESNIP DOCS_DIR EXAMPLES_DIR LIST_MESSAGES [PAGEVIEW]
set -euo pipefail
pageweld=$(realpath "$1") pagesnip=$(realpath "$2") docs=$(realpath "$3") examples=$(realpath "$4")
list_messages=$(realpath "$5") pageview=${6:+$(realpath "$6")}
pages=("$docs/pageweld.1" "$docs/pagesnip.1" "$docs/pagemenu.5" "$docs/pageview.1")
programs=(pageweld pagesnip)
[ -n "$pageview" ] && programs+=(pageview)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for page in "${pages[@]}"; do
  warnings=$(groff -t -man -ww -z "$page" 2>&1) || fail "$page: groff exited $?"
  [ -z "$warnings" ] || fail "$page: groff warns:"$'\n'"$warnings"
done

# A page as plain text, each line without its indentation and trailing blanks.
plain() { groff -t -man -Tascii -P-cbou "$1" 2>/dev/null | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'; }
# Succeeds when `block` (lines, as plain() trims them) stands in `page` as whole lines in a row.
contains() {
  local text=$'\n'"$1"$'\n' block
  block=$(printf '%s\n' "$2" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
  [[ $text == *$'\n'"$block"$'\n'* ]]
}
declare -A text
for page in "${pages[@]}"; do text[$page]=$(plain "$page"); done

# Every message form of the code (its one table, printed by list_messages) stands in its
# program's page, each "{}" standing for any text: rendered with lines long enough that no
# message is broken.
messages=$("$list_messages")
[ -n "$messages" ] || fail "list_messages printed nothing"
for program in "${programs[@]}"; do
  wide=$(groff -t -man -Tascii -P-cbou -rLL=1000n "$docs/$program.1" 2>/dev/null)
  missing=$(grep "^$program"$'\t' <<<"$messages" | cut -f2- |
    WIDE=$wide perl -ne 'chomp; my $re = join ".*", map { quotemeta } split /\{\}/, $_, -1;
                          print "$_\n" unless $ENV{WIDE} =~ /$re/m')
  [ -z "$missing" ] || fail "$program.1 does not list these messages:"$'\n'"$missing"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/main.dis" "$examples/main.cmd" .

# Runs a command line (program name first) with the built program; prints "$ command line",
# its output and, when asked, "$ echo $?" and its status: the transcript the page shows.
transcript() {
  local show_status=$1 program=$2 out status
  shift 2
  local binary
  case $program in pageweld) binary=$pageweld ;; pagesnip) binary=$pagesnip ;; esac
  set +e
  out=$("$binary" "$@" 2>&1)
  status=$?
  set -e
  printf '$ %s\n%s\n' "$program${*:+ $*}" "$out"
  if [ "$show_status" = status ]; then printf '$ echo $?\n%s\n' "$status"; fi
}
expect_in() {
  local page=$1 block=$2
  contains "${text[$page]}" "$block" || fail "$(basename "$page") does not show:"$'\n'"$block"
}

# Usage texts, shown without the command line: --help, -h and /? print it with status 0, a
# wrong number of arguments with status 2, --version the banner alone; no file is touched.
for program in "${programs[@]}"; do
  binary=$pageweld
  [ $program = pagesnip ] && binary=$pagesnip
  [ $program = pageview ] && binary=$pageview
  before=$(ls)
  usage=$("$binary" --help) || fail "$program --help exits $?"
  set -f  # "/?" is an argument, not a pattern
  for args in "-h" "/?" "" "a b"; do
    expected_status=0
    case $args in "" | *" "*) expected_status=2 ;; esac
    status=0
    # shellcheck disable=SC2086  # the arguments are split on purpose
    out=$("$binary" $args 2>/dev/null) || status=$?
    [ "$status" = "$expected_status" ] || fail "$program '$args' exits $status"
    [ "$out" = "$usage" ] || fail "$program '$args' prints another text"
  done
  set +f
  [ "$("$binary" --version)" = "$(head -1 <<<"$usage")" ] ||
    fail "$program --version does not print its banner alone"
  [ "$(ls)" = "$before" ] || fail "$program's usage text touched a file"
  expect_in "$docs/$program.1" "$usage"
done
[[ $("$pageweld") == *$'\n'"Syntax: PAGEWELD [<path>\\]<Basic-file-name> "$'\n'* ]] ||
  fail "pageweld's syntax line lost its trailing blank, which its page states"
[[ $("$pagesnip") == *$'\n'"Syntax: PAGESNIP [<path>\\]<MNU-file> "$'\n'* ]] ||
  fail "pagesnip's syntax line lost its trailing blank, which its page states"

expect_in "$docs/pageweld.1" "$(transcript no pageweld main)"
expect_in "$docs/pageweld.1" "$(transcript status pageweld nothere)"
printf '7 0 \r\n5 /SEC=abc /XYZ=1 /HOT=a\r\nabc /SEC=5\r\n' > bad.cmd
printf 'one\r\ntwo\r\n' > bad.dis
expect_in "$docs/pageweld.1" "$(transcript status pageweld bad)"
[ ! -e bad.mnu ] || fail "the failed join should leave no bad.mnu"

# Text files with LF-only line ends join as they are; a line appended with echo to a CR LF file
# is warned of, and the conversion the page shows gives it its CR (and is safe to run twice).
printf '14 1 Main\n5 /SEC=10\n' > unix.cmd
printf 'Read messages\n' > unix.dis
expect_in "$docs/pageweld.1" "$(transcript no pageweld unix)"
[ "$(stat -c %s unix.mnu)" = 928 ] || fail "unix.mnu should hold the header and one entry record"
cp main.cmd main.cmd.orig
echo '3 /MIS=LOGOFF' >> main.cmd
expect_in "$docs/pageweld.1" "$(printf '%s\n' "\$ echo '3 /MIS=LOGOFF' >> main.cmd"; transcript no pageweld main)"
sed -i 's/\r*$/\r/' main.cmd
expect_in "$docs/pageweld.1" "$(printf '%s\n' "\$ sed -i 's/\\r*\$/\\r/' main.cmd"; transcript no pageweld main)"
cp main.cmd once.cmd
sed -i 's/\r*$/\r/' main.cmd
cmp -s once.cmd main.cmd || fail "the page's sed changes main.cmd when run twice"
mv main.cmd.orig main.cmd
"$pageweld" main > /dev/null

expect_in "$docs/pagesnip.1" "$(transcript no pagesnip main)"
expect_in "$docs/pagesnip.1" "$(transcript status pagesnip nothere)"
head -c 465 main.mnu > cut.mnu
printf 'edited\r\n' > cut.dis
expect_in "$docs/pagesnip.1" "$(transcript status pagesnip cut)"
[ "$(cat cut.dis)" = $'edited\r' ] && [ ! -e cut.cmd ] ||
  fail "the failed split should leave cut.dis as it was and create no cut.cmd"

# The road of one line in the format page: joined and split, it comes back as the page says.
printf '\033[1;33m  1 \033[0;37m Read messages\r\n' > road.dis
printf '7 0 \r\n5 /SEC=10 /HOT=1 /MIS=MAIL READ\r\n' > road.cmd
"$pageweld" road > /dev/null && "$pagesnip" road > /dev/null
split_line=$(sed -n '2s/\r$//p' road.cmd)
examples_section=$(sed -n '/^EXAMPLES$/,/^SEE ALSO$/p' <<<"${text[$docs/pagemenu.5]}")
contains "$examples_section" "$split_line" ||
  fail "pagemenu.5's example does not show the split line: $split_line"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "manual pages: all checks passed"
