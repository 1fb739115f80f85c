#!/bin/sh
# Installs the Debian packages the build needs.
#   tools/install-deps.sh native   the native build (compiler, libraries, tests)
#   tools/install-deps.sh all      also the Windows build, Wine and the tools the tests use
set -eu
what=${1:-all}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

native="cmake make g++ libssl-dev libwim-dev zlib1g-dev nlohmann-json3-dev libgtest-dev libgmock-dev dpkg-dev"
windows="g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine32:i386 wine64"
tools="xvfb xauth imagemagick fonts-dejavu-core liblnk-utils wimtools hyperfine time"
# The fuzz targets of the file parsers: clang with libFuzzer and the sanitizers.
fuzz="clang-14 libclang-rt-14-dev"
# The format and tidy checks of tools/check-style.sh.
style="clang-format-14 clang-tidy-14"

case "$what" in
    native) packages="$native" ;;
    all) packages="$native $windows $tools $fuzz $style" ;;
    *) echo "usage: $0 native|all" >&2; exit 64 ;;
esac

export DEBIAN_FRONTEND=noninteractive
if [ "$what" = all ]; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q $packages
