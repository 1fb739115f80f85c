#!/bin/sh
# Builds both release packages with CPack, each in a build folder of its own
# without the tests (the presets' own folders stay as they are):
#   build/package-native/packages/vt4patch_<version>_<arch>.deb   the console tools for Debian
#   build/package-win32/packages/vt4patch-<version>-win32.zip      the Windows release
# Run from anywhere; the packages' paths are printed at the end.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

for preset in native win32; do
    echo "== build $preset"
    cmake --preset "$preset" -B "build/package-$preset" -DVT4_BUILD_TESTS=OFF >/dev/null
    cmake --build "build/package-$preset" -j "$jobs"
    (cd "build/package-$preset" && cpack >/dev/null)
done
ls -1 build/package-native/packages/*.deb build/package-win32/packages/*.zip
