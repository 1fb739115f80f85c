#!/bin/sh
# Regenerates docs/setup-window.png, the setup window after a completed
# install, with the window test that takes it (the win64 build, under wine64
# and Xvfb; build it first with `cmake --preset win64 && cmake --build
# --preset win64 -j2`).
set -eu
cd "$(dirname "$0")/.."
build=$PWD/build/win64
GTEST_FILTER='SetupSession.InstallThrough*' sh tests/window/run_window_tests.sh win64 "$build/window-tests" \
    "$build/tests/window/vt4windowtests.exe" "$build/VT4Hire-ModernizationPatch-Setup.exe" \
    "$build/vt4patch.exe" "$build/tests/window/vt4standin.exe"
mkdir -p docs
cp "$build/window-tests/screenshots/after-install-window.png" docs/setup-window.png
echo "docs/setup-window.png updated"
