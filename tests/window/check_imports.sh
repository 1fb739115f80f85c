#!/bin/sh
# Checks that programs import only libraries that Windows loads from its own
# folder, whatever lies beside the program: a library of the same name dropped
# into the program's folder (a Downloads folder) must never be loaded at the
# start, before the program can restrict the search itself.
#   check_imports.sh <objdump> <program>...
set -u
objdump=$1
shift
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

# The system's known libraries (its KnownDLLs): loaded from the system folder
# only, with everything they import.
known="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ntdll.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll
user32.dll"

for program in "$@"; do
    failed_before=$failed
    headers=$("$objdump" -p "$program") || { fail "objdump cannot read $program"; continue; }
    imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    [ -n "$imports" ] || fail "$program: no import table found"
    for dll in $imports; do
        case " $(echo $known) " in
            *" $dll "*) continue ;;
        esac
        case $dll in
            comctl32.dll)
                # Not a known library: it comes from the side-by-side store only
                # because the manifest asks for Common Controls 6.
                strings -a "$program" | grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' ||
                    fail "$program imports comctl32.dll without the manifest's Common Controls 6 dependency"
                ;;
            libstdc++*|libgcc*|libwinpthread*)
                fail "$program imports $dll: the compiler's runtime must be linked statically" ;;
            *)
                fail "$program imports $dll, which the system does not always load from its own folder" ;;
        esac
    done
    [ "$failed" -eq "$failed_before" ] && echo "ok: $program imports $(echo $imports)"
done
exit "$failed"
