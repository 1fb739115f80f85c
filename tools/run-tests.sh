#!/bin/sh
# Builds the native build, the native build with sanitizers and the Windows
# build, and runs every test: natively, under the sanitizers, and under Wine;
# then builds the fuzz targets and runs each over its seeds.
# ThreadSanitizer (native-tsan) builds and runs the texture extraction tests
# only: they are the program's threads.
# The product is 32-bit; where this machine cannot start 32-bit programs (its
# tests then report as skipped), a 64-bit build of the same code runs the
# Windows tests under wine64.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# The run tests write and sync many small game folders: keep them in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

for preset in native native-asan native-tsan win32 win64; do
    echo "== build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done
for preset in native native-asan native-tsan win32 win64; do
    echo "== test $preset"
    ctest --preset "$preset" -j 1
done

# The fuzz targets of the file parsers (clang): each over its seeds and a few
# seconds more, so that they keep building and the seeds keep passing. Long
# runs are bench/fuzz.sh's.
echo "== build fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== test fuzz"
ctest --preset fuzz -j 1
