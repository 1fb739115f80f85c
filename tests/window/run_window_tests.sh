#!/bin/sh
# Runs the window tests: the driver starts the setup program under Wine on a
# virtual X screen (xvfb-run) and drives its window. The tests use a Wine
# prefix and a wineserver of their own, stopped when they end; screenshots
# of the tested states and the results stay in the results folder.
#   run_window_tests.sh <win32|win64> <results folder> <driver> <setup> <console> <stand-in> [<planted> <probe>
#                       [<cabinet>]]
# Exits with 77 (skipped) where Wine cannot run the build's programs or the
# X tools are missing.
set -u
arch=$1 results=$2
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../cmake/wine-run.sh

if ! WINEARCH=$arch "$run" "$results/wineprefix"; then
    exit 77
fi
for tool in xvfb-run Xvfb import xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run_window_tests.sh: $tool is missing (packages xvfb, xauth, imagemagick); skipped" >&2
        exit 77
    fi
done
rm -rf "$results/screenshots" "$results/work"
mkdir -p "$results/screenshots" "$results/work"
# Large enough for the window at 144 dpi (918 x 1125 pixels inside its frame).
export SCREEN_SIZE=1600x1280
exec xvfb-run -a -s "-screen 0 ${SCREEN_SIZE}x24" sh "$here/window_session.sh" "$@"
