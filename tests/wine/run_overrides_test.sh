#!/bin/sh
# End to end under Wine: the install sets the per-game DLL overrides so that
# the game loads the patch's DLLs instead of Wine's, and the uninstall takes
# them away again.
#   run_overrides_test.sh native  auto  <probe folder base> <vt4patch> <vt4sample> <work> <wine-run.sh>
#   run_overrides_test.sh windows <win32|win64> <probe folder> <vt4patch.exe> <vt4sample> <work> <wine-run.sh>
# native: the Linux vt4patch edits the prefix's user.reg; the probes are taken
# from <base>-win32 where this machine starts 32-bit programs, else <base>-win64.
# windows: vt4patch.exe runs inside the prefix and uses the registry functions.
# A probe named VT4Hire.exe and marker DLLs replace the game and the proxy DLLs
# after the install; the probe says which DLLs Wine gave it.
# The prefix is the test's own (inside <work>); only its wineserver is stopped.
set -u
build=$1 arch=$2 probe=$3 vt4patch=$4 vt4sample=$5 work=$6 winerun=$7
passed=0 failed=0

if [ "$build" = native ] && [ "$arch" = auto ]; then
    arch=win64
    if [ -f "$probe-win32/VT4Hire.exe" ] && WINEARCH=win32 "$winerun" "$work/none" 2>/dev/null; then
        arch=win32
    fi
    probe=$probe-$arch
fi
[ -f "$probe/VT4Hire.exe" ] || { echo "skipped: no probe programs (mingw-w64 missing)"; exit 77; }
export WINEARCH=$arch
"$winerun" "$work/none" || exit 77

prefix=$work/prefix
export WINEPREFIX="$prefix"
stop_server() { WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; }
[ -d "$prefix" ] && stop_server
rm -rf "$work"
mkdir -p "$work"
trap stop_server EXIT

ok() { passed=$((passed + 1)); }
fail() {
    echo "FAIL $1"
    [ -n "${2:-}" ] && [ -f "$2" ] && sed 's/^/  | /' "$2"
    failed=$((failed + 1))
}

# A fresh prefix, made by Wine itself, with its server gone again.
"$winerun" "$prefix" cmd /c exit 0 >/dev/null 2>&1 || { echo "FAIL: could not make the Wine prefix"; exit 1; }
WINEPREFIX="$prefix" wineserver -w

# vt4patch <name> <arguments...>: the console front end, natively or inside the prefix.
vt4patch() {
    name=$1
    shift
    if [ "$build" = native ]; then
        "$vt4patch" "$@" >"$work/$name.out" 2>&1
    else
        "$winerun" "$prefix" "$vt4patch" "$@" >"$work/$name.out" 2>&1
    fi
}

# game_folder <name>: a sample game in the prefix's C: drive; prints the path
# vt4patch takes.
game_folder() {
    "$vt4sample" game "$prefix/drive_c/Games/$1" >/dev/null || { echo "FAIL: vt4sample"; exit 1; }
    if [ "$build" = native ]; then echo "$prefix/drive_c/Games/$1"; else echo "C:\\Games\\$1"; fi
}

# probe <name> <expected status>: starts the probe VT4Hire.exe in the game folder.
probe() {
    "$winerun" "$prefix" "C:\\Games\\VT4\\VT4Hire.exe" >"$work/$1.out" 2>&1
    status=$?
    if [ "$status" -eq "$2" ]; then ok; else fail "$1: the probe exited with $status, expected $2" "$work/$1.out"; fi
}

# ---- install, start the game, uninstall, start it again ---------------------------
game=$(game_folder VT4)
if vt4patch install install --yes "$game"; then ok; else fail "install: exit status $?" "$work/install.out"; fi
grep -q "^Set the Wine DLL overrides for VT4Hire.exe" "$work/install.out" && ok ||
    fail "install: no line about the overrides" "$work/install.out"
if [ "$build" = native ]; then
    grep -q '^\[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides\]' "$prefix/user.reg" && ok ||
        fail "install: no override key in user.reg"
fi
cp "$probe/VT4Hire.exe" "$probe/ddraw.dll" "$probe/dinput.dll" "$prefix/drive_c/Games/VT4/"
probe installed 0

# The windowed shortcut the install wrote starts the game inside the prefix.
rm -f "$prefix/drive_c/Games/VT4/probe.txt"
"$winerun" "$prefix" start /wait "C:\\Games\\VT4\\Vanteon 4 Hirelings (Windowed).lnk" >"$work/shortcut.out" 2>&1
# The shell starts the game on its own; it has ended when the server has.
WINEPREFIX="$prefix" wineserver -w
if grep -q "^command line: .* -window" "$prefix/drive_c/Games/VT4/probe.txt" 2>/dev/null &&
    grep -q "^ddraw.dll: patch" "$prefix/drive_c/Games/VT4/probe.txt"; then
    ok
else
    fail "shortcut: the windowed shortcut did not start the patched game" "$work/shortcut.out"
fi

# Native: the server writes the registry back when it ends; the uninstall
# edits the file only after that.
[ "$build" = native ] && WINEPREFIX="$prefix" wineserver -w
if vt4patch uninstall uninstall --yes "$game"; then ok; else fail "uninstall: exit status $?" "$work/uninstall.out"; fi
grep -q "^Removed the Wine DLL overrides for VT4Hire.exe" "$work/uninstall.out" && ok ||
    fail "uninstall: no line about the overrides" "$work/uninstall.out"
# The marker DLLs are not the patch's own, so they stay: only the overrides
# decide which DLLs the probe gets.
probe uninstalled 10

# ---- native: a running wineserver of the prefix -------------------------------------
if [ "$build" = native ]; then
    WINEPREFIX="$prefix" wineserver -w
    game=$(game_folder Second)
    cp "$prefix/user.reg" "$work/user.reg.before"
    WINEPREFIX="$prefix" wineserver -p
    if vt4patch busy install --yes "$game"; then ok; else fail "busy: exit status $?" "$work/busy.out"; fi
    grep -q "^warning: a wineserver is running for the Wine prefix $prefix " "$work/busy.out" && ok ||
        fail "busy: no warning about the running wineserver" "$work/busy.out"
    grep -qF 'WINEDLLOVERRIDES="dinput,ddraw=n,b" %command%' "$work/busy.out" && ok ||
        fail "busy: the warning does not name the launch option" "$work/busy.out"
    cmp -s "$work/user.reg.before" "$prefix/user.reg" && ok || fail "busy: user.reg changed"
    grep -q "^wine.dll_overrides=not set" "$game/vt4patch-install.ini" && ok ||
        fail "busy: the record does not say the overrides are not set" "$game/vt4patch-install.ini"
    stop_server
fi

echo "$passed passed, $failed failed ($build, $arch)"
[ "$failed" -eq 0 ]
