#!/bin/sh
# Builds both release packages with CPack:
#   build/native/packages/vt4patch_<version>_<arch>.deb   the console tools for Debian
#   build/win32/packages/vt4patch-<version>-win32.zip      the Windows release
# Run from anywhere; the packages' paths are printed at the end.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

for preset in native win32; do
    echo "== build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    (cd "build/$preset" && cpack >/dev/null)
done
ls -1 build/native/packages/*.deb build/win32/packages/*.zip
