#!/bin/sh
# Builds the native build, the native build with sanitizers and the Windows
# build, and runs every test: natively, under the sanitizers, and under Wine;
# then builds the fuzz targets and runs each over its seeds; and checks the
# code's format and its tidy checks (tools/check-style.sh). At the end it
# prints how long each build and each test stage took; a failed stage fails
# the script (after the table).
# ThreadSanitizer (native-tsan) builds and runs the texture extraction tests
# only: they are the program's threads.
# The product is 32-bit; where this machine cannot start 32-bit programs (its
# tests then report as skipped), a 64-bit build of the same code runs the
# Windows tests under wine64, and the 32-bit build makes only what its checks
# without Wine need (the setup program's file check).
#
# Two lines of stages run side by side, since they share no files: the Windows
# tests, which mostly wait on Wine, with the 32-bit build and the fuzz
# targets; and the native builds with their tests. The 64-bit Windows build
# comes first, alone, so that its tests start early.
set -u
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# The run tests write and sync many small game folders: keep them in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

mkdir -p build
# One line per stage: name, seconds, result.
times=build/run-tests-times.txt
[ "${1:-}" = --native-line ] || : >"$times"
started=$(date +%s)

# Whether Wine starts 32-bit programs here: otherwise every test of the win32
# build would only report itself skipped, and building them is time lost.
if [ "${1:-}" != --native-line ] && WINEARCH=win32 sh cmake/wine-run.sh "$PWD/build/win32/wineprefix" 2>/dev/null; then
    win32_runs=yes
else
    win32_runs=no
fi

# What each build makes beyond its default targets is chosen here: the
# benchmarks are the native build's only. Every build here treats a warning
# as an error.
configure() {
    case $1 in
        native) cmake --preset "$1" -DVT4_WERROR=ON >/dev/null ;;
        *) cmake --preset "$1" -DVT4_WERROR=ON -DVT4_BUILD_BENCH=OFF >/dev/null ;;
    esac
}

build() {
    configure "$1" || return
    if [ "$1" = win32 ] && [ $win32_runs = no ]; then
        cmake --build --preset win32 -j "$jobs" --target vt4setup
    else
        cmake --build --preset "$1" -j "$jobs"
    fi
}

run_tests() {
    if [ "$1" = win32 ] && [ $win32_runs = no ]; then
        echo "This machine cannot start 32-bit programs: of the win32 tests only the file checks run."
        ctest --preset win32 -j 1 -R '^setup-program-file$'
    else
        ctest --preset "$1" -j 1
    fi
}

# stage <name>: runs "build <preset>" or "test <preset>", and notes its time
# and result.
stage() {
    echo "== $1"
    stage_start=$(date +%s)
    case $1 in
        "build "*) build "${1#build }" ;;
        "check style") sh tools/check-style.sh build/native ;;
        "test "*) run_tests "${1#test }" ;;
    esac
    stage_rc=$?
    if [ $stage_rc -eq 0 ]; then result=ok; else result="FAILED (exit status $stage_rc)"; fi
    printf '%s\t%s\t%s\n' "$1" $(($(date +%s) - stage_start)) "$result" >>"$times"
    return $stage_rc
}

# track <stage>...: the stages in turn. A failed stage does not stop the
# others, so that one run shows every failure; only the tests of a build that
# failed are not run.
track() {
    for s in "$@"; do
        case $s in
            "test "*)
                case $failed_builds in
                    *" ${s#test } "*)
                        printf '%s\t-\tnot run\n' "$s" >>"$times"
                        continue ;;
                esac ;;
        esac
        if ! stage "$s"; then
            echo "== $s FAILED"
            case $s in "build "*) failed_builds="$failed_builds${s#build } " ;; esac
        fi
    done
}

table() {
    echo
    echo "== Stage times (wall clock; the two lines of stages overlap)"
    awk -F '\t' '{ printf "%-20s %7s s  %s\n", $1, $2, $3 }' "$times"
    printf '%-20s %7s s\n' "whole run" $(($(date +%s) - started))
}

all_stages="build win64
test win64
build win32
test win32
build fuzz
test fuzz
build native
check style
test native
build native-asan
test native-asan
build native-tsan
test native-tsan"

failed_builds=" "
# Started again by the run below in a process namespace of its own: only the
# native line.
if [ "${1:-}" = --native-line ]; then
    track "build native" "check style" "test native" "build native-asan" "test native-asan" "build native-tsan" "test native-tsan"
    exit 0
fi

# The game-running check of the native program looks at every process of the
# machine, and the Windows tests run programs named VT4Hire.exe under Wine
# (the stand-in game of the window tests, the Wine probe): the native line
# runs in a process namespace of its own, where it sees only its own
# processes. Where no namespace can be made, the native tests wait for the
# Windows tests instead.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    isolated=yes
else
    isolated=no
fi
track "build win64"
(track "test win64" "build win32" "test win32" "build fuzz" "test fuzz" 2>&1 |
    sed -u 's/^/[windows, fuzz] /') &
side=$!
if [ $isolated = yes ]; then
    unshare --pid --fork --mount-proc sh "$PWD/tools/run-tests.sh" --native-line
else
    echo "No process namespace here: the native tests run after the Windows tests."
    track "build native" "check style" "build native-asan" "build native-tsan"
    wait "$side"
    track "test native" "test native-asan" "test native-tsan"
fi
wait "$side"

# Every stage has its line; any that is missing (a line of stages cut short)
# or not ok fails the run.
failed=no
echo "$all_stages" | while IFS= read -r s; do
    awk -F '\t' -v s="$s" '$1 == s { found = 1 } END { exit !found }' "$times" || printf '%s\t-\tnot run\n' "$s" >>"$times"
done
awk -F '\t' '$3 != "ok" { bad = 1 } END { exit bad }' "$times" || failed=yes
table
if [ $failed = yes ]; then
    echo "== FAILED"
    exit 1
fi
