#!/bin/sh
# Builds the release packages with CPack, each in a build folder of its own
# without the tests (the presets' own folders stay as they are):
#   build/package-native/packages/vt4patch_<version>-1_<arch>.deb  the console tools for Debian
#   build/package-win32/packages/vt4patch-<version>-win32.zip      the Windows release
#   make-packages.sh [native|win32|all]     (default: all)
# The Debian package is built hardened (preset release) and, when lintian is
# installed, checked with it: any error or warning fails the script.
# Run from anywhere; the packages' paths are printed at the end.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
which=${1:-all}
case $which in
    native) presets=release ;;
    win32) presets=win32 ;;
    all) presets="release win32" ;;
    *) echo "usage: make-packages.sh [native|win32|all]" >&2; exit 64 ;;
esac

for preset in $presets; do
    folder=build/package-$preset
    [ "$preset" = release ] && folder=build/package-native
    echo "== build $preset"
    cmake --preset "$preset" -B "$folder" -DVT4_BUILD_TESTS=OFF >/dev/null
    cmake --build "$folder" -j "$jobs"
    (cd "$folder" && cpack >/dev/null)
    if [ "$preset" = release ] && command -v lintian >/dev/null 2>&1; then
        deb=$(ls -1t "$folder"/packages/*.deb | head -n 1)
        echo "== lintian $deb"
        lintian -EvIL +pedantic "$deb" | tee "$folder/lintian.txt"
        if grep -q '^[EW]: ' "$folder/lintian.txt"; then
            echo "lintian reports errors or warnings" >&2
            exit 1
        fi
    fi
done
for preset in $presets; do
    case $preset in
        release) ls -1 build/package-native/packages/*.deb ;;
        win32) ls -1 build/package-win32/packages/*.zip ;;
    esac
done
