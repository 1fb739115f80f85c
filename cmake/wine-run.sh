#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix:
#   wine-run.sh <prefix folder> <program> [arguments...]
#   wine-run.sh <prefix folder> --server   starts the prefix's persistent server
#   wine-run.sh <prefix folder>            only checks that Wine can run here
# WINEARCH (win32, the default, or win64) must match the programs: a 32-bit
# build runs in a 32-bit prefix, a 64-bit one in a 64-bit prefix.
# Exits with 77 (a skipped test for CTest) when this machine cannot run Wine
# for that architecture, e.g. a kernel without 32-bit program support.
#
# Every process Wine starts inherits the Unix standard streams of the one that
# started it: a helper that outlives the program (Wine's console helper, a
# child the program started) would keep a pipe of the caller open, and a
# caller reading that pipe, such as CTest, would wait for it. So the program
# writes into files of its own, and a `tail` of each passes what it writes on
# to the caller's standard output and error as it comes, in order, until the
# program has ended (a caller can watch a program that waits for an answer).
# No Wine process holds the caller's streams, and the wrapper exits with the
# program's status. Standard input is passed on where the caller feeds it (a
# pipe or a file), otherwise the program reads /dev/null.
#
# What the program leaves running still holds those files: it is given
# VT4_WINE_LINGER seconds (3 by default) to end, then ended. If that includes
# the prefix's wineserver, the program's run started it, and it is left to end
# by itself once its programs have gone (a bounded wait, then killed). A
# persistent server started with --server serves the programs of the whole
# test run, and so do the background programs it starts with no output: they
# hold none of a program's files and are kept until `wineserver -k` ends them.
#
# This Wine looks for a prefix's server in a folder under TMPDIR: every start
# in one prefix needs the same TMPDIR, or a second server starts for it.
prefix=$1
shift
# Wine wants the prefix as an absolute path: a relative one is taken from the
# caller's folder.
case $prefix in /*) ;; *) prefix="$PWD/$prefix" ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=${VT4_WINE_OVERRIDES:+;$VT4_WINE_OVERRIDES}"
export WINEARCH="${WINEARCH:-win32}"

# Debian's `wine` prefers the 32-bit loader whenever it is installed, so a
# 64-bit prefix names its loader itself.
if [ "$WINEARCH" = win64 ]; then
  wine=wine64
  [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
  export WINELOADER="$wine"
else
  wine=wine
fi
if ! "$wine" --version >/dev/null 2>&1; then
  echo "wine-run.sh: Wine cannot run $WINEARCH programs on this machine (for 32-bit ones the kernel must run 32-bit programs); skipped" >&2
  exit 77
fi
# Without a program: only the check above.
[ $# -eq 0 ] && exit 0

quiet() { "$@" </dev/null >/dev/null 2>&1; }

if [ "$1" = --server ]; then
  # A server left over from a broken-off run goes first. The first start makes
  # the prefix; once its server has gone, the persistent one starts, and
  # Wine's background programs under it.
  [ -d "$prefix" ] && quiet wineserver -k
  if [ ! -d "$prefix" ]; then
    mkdir -p "$(dirname "$prefix")"
    quiet "$wine" wineboot --init
    quiet wineserver -w
  fi
  # Game folders that an earlier run's tests left in the prefix (a test cut
  # short, a folder Wine could not remove) would count as other patched
  # copies of the game there, whose DLL overrides an uninstall keeps: every
  # run of the tests starts without them.
  for temp in "$prefix"/drive_c/users/*/Temp/vt4tests "$prefix"/drive_c/users/*/AppData/Local/Temp/vt4tests; do
    [ -d "$temp" ] && rm -rf "$temp"
  done
  quiet wineserver -p || exit 1
  quiet "$wine" cmd /c exit 0
  exit
fi

if [ ! -d "$prefix" ]; then
  mkdir -p "$(dirname "$prefix")"
  quiet "$wine" wineboot --init
  quiet wineserver -w
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/vt4-wine-run.XXXXXX") || exit 1
program=
trap 'rm -rf "$out"' EXIT
# The program runs in the background, where it ignores the caller's interrupt:
# the wrapper passes it on as a request to end.
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; exit 130' INT
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; exit 143' TERM

[ -p /dev/stdin ] || [ -f /dev/stdin ] || exec </dev/null
: >"$out/stdout"
: >"$out/stderr"
# A background program reads /dev/null unless its input is named: the
# caller's goes to it through descriptor 3.
exec 3<&0
"$wine" "$@" <&3 3<&- >"$out/stdout" 2>"$out/stderr" &
program=$!
exec 3<&-
# Each tail ends once the program has ended and it has passed on the rest.
tail -f -n +1 -s 0.1 --pid="$program" "$out/stdout" &
tail_out=$!
tail -f -n +1 -s 0.1 --pid="$program" "$out/stderr" >&2 &
tail_err=$!
wait "$program"
status=$?
program=
wait "$tail_out" "$tail_err"

# holders: the processes that have the program's output files open.
holders() {
  find /proc/[0-9]*/fd -lname "$out/*" 2>/dev/null | sed 's|^/proc/\([0-9]*\)/.*|\1|' | sort -u
}
# now_ms: the time in milliseconds.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# await_holders <seconds>: waits up to that long for the holders to go; true
# once they have. Leaves the last ones found in $left.
await_holders() {
  end=$(($(now_ms) + $1 * 1000))
  left=$(holders)
  while [ -n "$left" ] && [ "$(now_ms)" -lt "$end" ]; do
    sleep 0.2
    left=$(holders)
  done
  [ -z "$left" ]
}

linger=${VT4_WINE_LINGER:-3}
if ! await_holders "$linger"; then
  server= others= names=
  for pid in $left; do
    name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
    case $name in
      wineserver*) server=$pid ;;
      *) others="$others $pid" names="$names $name" ;;
    esac
  done
  if [ -n "$others" ]; then
    echo "wine-run.sh: ended what $1 left running:$names" >&2
    kill -KILL $others 2>/dev/null
  fi
  # A server this run started ends by itself once its programs have gone.
  if [ -n "$server" ] && ! await_holders 10; then
    echo "wine-run.sh: the wineserver of $prefix did not end; killed" >&2
    quiet wineserver -k
  fi
fi
exit "$status"
