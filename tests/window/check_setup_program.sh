#!/bin/sh
# Checks the setup program's file: a PE32 (PE32+ for the 64-bit test build)
# GUI-subsystem program that imports system DLLs only and carries its
# application manifest, its version, its icon and its payload.
#   check_setup_program.sh <objdump> <program> <PE32|PE32+>
set -u
objdump=$1 program=$2 magic=$3
failed=0
headers=$("$objdump" -p "$program") || { echo "FAIL: objdump cannot read $program"; exit 1; }

fail() {
    echo "FAIL: $*"
    failed=1
}

printf '%s\n' "$headers" | grep -q "^Magic[[:space:]].*($magic)\$" || fail "not a $magic program"
printf '%s\n' "$headers" | grep -q "^Subsystem[[:space:]].*(Windows GUI)\$" || fail "not a GUI-subsystem program"

# Only DLLs that every Windows has.
system_dlls="advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll
user32.dll"
imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no import table found"
for dll in $imports; do
    case " $(echo $system_dlls) " in
        *" $dll "*) ;;
        *) fail "imports $dll, which is not a system DLL" ;;
    esac
done
for dll in kernel32.dll user32.dll comctl32.dll shell32.dll; do
    printf '%s\n' "$imports" | grep -qx "$dll" || fail "does not import $dll"
done

# Resource types by id: 24 manifest, 16 version, 14 icon group, 10 payload.
resources=$(printf '%s\n' "$headers" | sed -n '/Resource Directory/,$p')
for type in 0x000018 0x000010 0x00000e 0x00000a; do
    printf '%s\n' "$resources" | grep -q "^[0-9a-f]*   Entry: ID: $type," || fail "no resource of type $type"
done

# The manifest and version texts themselves.
strings -a "$program" | grep -q 'requestedExecutionLevel level="asInvoker"' || fail "manifest: no asInvoker"
strings -a "$program" | grep -q '<dpiAware[^>]*>true</dpiAware>' || fail "manifest: not DPI aware"
strings -a "$program" | grep -q '<longPathAware[^>]*>true</longPathAware>' || fail "manifest: not long-path aware"
strings -a "$program" | grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' ||
    fail "manifest: no Common Controls 6"
for text in FileVersion ProductVersion FileDescription ProductName \
    "Vanteon 4 Hirelings Modernization Patch"; do
    strings -a -el "$program" | grep -q "^$text\$" || fail "version resource: no $text"
done

[ "$failed" -eq 0 ] && echo "ok: $program"
exit "$failed"
