#!/bin/sh
# Makes the Windows release zip of this build and checks what a player finds
# in it: the programs, the players' README and the licence as text files with
# CR LF line ends, and not the developers' README.
#   run_zip_test.sh <build folder> <work folder>
set -u
build=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G ZIP -B "$work/packages" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
zip=$(ls "$work"/packages/vt4patch-*.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no zip made"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip") || fail "unzip"
top=$(ls "$work/unpacked")
root=$work/unpacked/$top
for f in vt4patch.exe README.txt LICENSE.txt; do
    [ -f "$root/$f" ] || fail "the zip has no $f"
done
[ -z "$(find "$root" -name 'README.md')" ] || fail "the developers' README is in the zip"
for f in README.txt LICENSE.txt; do
    lines=$(wc -l <"$root/$f")
    crlf=$(grep -c "$(printf '\r')\$" "$root/$f")
    [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "$f: $crlf of $lines lines end in CR LF"
done
for heading in "What it does" "How to run it on Windows" "The upscaled textures" "Wine and Proton" "How to uninstall"; do
    grep -q "^$heading" "$root/README.txt" || fail "README.txt has no part '$heading'"
done
grep -q "MIT" "$root/LICENSE.txt" || fail "LICENSE.txt"
echo "zip test passed: $(basename "$zip")"
