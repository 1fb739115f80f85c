#!/bin/sh
# Checks the code's format against .clang-format and runs the checks of
# .clang-tidy over the sources the native build compiles (everything but the
# window and the Windows backend, which only the cross compiler sees).
#   tools/check-style.sh [<native build folder>]   default build/native
# The build folder must have been configured (its compile_commands.json) and
# built (its generated headers).
set -u
cd "$(dirname "$0")/.."
build=${1:-build/native}
format=clang-format-14
tidy=clang-tidy-14
failed=0

unformatted=$(git ls-files '*.cpp' '*.h' | while IFS= read -r f; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
    echo "Not formatted as .clang-format says (clang-format-14 -i <file>):"
    echo "$unformatted"
    failed=1
else
    echo "Format: ok"
fi

if [ ! -f "$build/compile_commands.json" ]; then
    echo "No $build/compile_commands.json: configure the native build first"
    exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
sources=$(git ls-files '*.cpp' | grep -v -e '^ui/' -e '^platform/win32/' -e '^tests/' -e '^bench/')
# The compilation database is GCC's: a GCC-only warning option in it is no
# finding of clang-tidy's.
# shellcheck disable=SC2086
if printf "%s\n" $sources | xargs -n 6 -P "$jobs" "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>/dev/null; then
    echo "Tidy checks: ok"
else
    echo "Tidy checks: failed (see above)"
    failed=1
fi
exit $failed
