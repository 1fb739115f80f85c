#!/bin/sh
# Builds the native build, the native build with sanitizers and the Windows
# build, and runs every test: natively, under the sanitizers, and under Wine.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# The run tests write and sync many small game folders: keep them in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

for preset in native native-asan win32; do
    echo "== build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done
for preset in native native-asan win32; do
    echo "== test $preset"
    ctest --preset "$preset" -j 1
done
