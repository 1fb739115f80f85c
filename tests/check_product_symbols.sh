#!/bin/sh
# Checks that programs hold no part of the tests' fault table: their symbol
# table (the product is built with its symbols) names the platform's table of
# operations, and nothing of the fault table, its counters or the crash tests'
# way of ending a process. The word "fault" inside "default" (the standard
# library's default_delete, _M_default_append) is no fault switch.
#   check_product_symbols.sh <nm> <program>...
set -u
nm=$1
shift
failed=0
for program in "$@"; do
    symbols=$("$nm" -C "$program") || { echo "FAIL: $nm cannot read $program"; failed=1; continue; }
    if ! printf '%s\n' "$symbols" | grep -q 'vt4::platform::CurrentOperations'; then
        echo "FAIL: $program: no symbol of the platform's table of operations (stripped?)"
        failed=1
        continue
    fi
    found=$(printf '%s\n' "$symbols" | sed 's/[Dd][Ee][Ff][Aa][Uu][Ll][Tt]//g' |
            grep -i -e 'fault' -e 'EndProcessNow' -e 'RunChildProcess' -e 'vt4::test::')
    if [ -n "$found" ]; then
        echo "FAIL: $program holds test-only symbols:"
        printf '%s\n' "$found"
        failed=1
    else
        echo "ok: $program"
    fi
done
exit $failed
