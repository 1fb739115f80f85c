#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix:
#   wine-run.sh <prefix folder> <program> [arguments...]
#   wine-run.sh <prefix folder>     only checks that Wine can run here
# WINEARCH (win32, the default, or win64) must match the programs: a 32-bit
# build runs in a 32-bit prefix, a 64-bit one in a 64-bit prefix.
# Exits with 77 (a skipped test for CTest) when this machine cannot run Wine
# for that architecture, e.g. a kernel without 32-bit program support.
prefix=$1
shift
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

if [ ! -d "$prefix" ]; then
  mkdir -p "$(dirname "$prefix")"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
fi
exec "$wine" "$@"
