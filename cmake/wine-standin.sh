#!/bin/sh
# Runs a command with a stand-in cabinet.dll in the Wine prefix's system
# folder, loaded in place of Wine's own, and puts Wine's back afterwards:
#   wine-standin.sh <prefix folder> <stand-in dll> <command> [arguments...]
# WINEARCH names the prefix's architecture, as for wine-run.sh. Exits with 77
# (a skipped test) where this machine cannot run Wine for it.
prefix=$1
standin=$2
shift 2
sh "$(dirname "$0")/wine-run.sh" "$prefix" || exit $?
system="$prefix/drive_c/windows/system32"
[ -f "$system/cabinet.dll" ] || { echo "wine-standin.sh: no $system/cabinet.dll" >&2; exit 1; }
cp "$system/cabinet.dll" "$system/cabinet.dll.vt4-wine" || exit 1
cp "$standin" "$system/cabinet.dll" || exit 1
VT4_WINE_OVERRIDES="cabinet=n" "$@"
status=$?
mv -f "$system/cabinet.dll.vt4-wine" "$system/cabinet.dll"
exit $status
