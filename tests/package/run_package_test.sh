#!/bin/sh
# Makes the Debian package of this build, unpacks it into a folder of its own
# (dpkg -x, as dpkg would install it, without a system install) and runs the
# unpacked vt4patch: its help, then a full install of a fresh sample game.
#   run_package_test.sh <build folder> <vt4sample> <work folder>
set -u
build=$1 vt4sample=$2 work=$3
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/packages/vt4patch_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package made"
dpkg-deb --info "$deb" >"$work/info" || fail "dpkg-deb --info"
grep -q "^ Package: vt4patch$" "$work/info" || fail "package name"
grep -q "^ Depends: .*libc6" "$work/info" || fail "no library dependencies"
dpkg -x "$deb" "$work/root" || fail "dpkg -x"

root=$work/root
for f in usr/bin/vt4patch usr/bin/vt4bundle usr/share/man/man1/vt4patch.1.gz usr/share/man/man1/vt4bundle.1.gz \
         usr/share/bash-completion/completions/vt4patch usr/share/doc/vt4patch/copyright \
         usr/share/doc/vt4patch/changelog.Debian.gz; do
    [ -f "$root/$f" ] || fail "the package has no $f"
done
gzip -dc "$root/usr/share/man/man1/vt4patch.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page"
gzip -dc "$root/usr/share/man/man1/vt4bundle.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "vt4bundle's man page"
grep -q "^ Section: utils$" "$work/info" || fail "section"
grep -q "^ Maintainer: .* <.*@.*>$" "$work/info" || fail "maintainer address"
grep -q "^License: Expat$" "$root/usr/share/doc/vt4patch/copyright" || fail "licence"
gzip -dc "$root/usr/share/doc/vt4patch/changelog.Debian.gz" | head -n 1 | grep -q "^vt4patch (.*-1) " ||
    fail "changelog.Debian"
bash -c ". '$root/usr/share/bash-completion/completions/vt4patch' && complete -p vt4patch" >/dev/null ||
    fail "bash completion does not load"

"$root/usr/bin/vt4patch" --help >"$work/help" 2>&1 || fail "vt4patch --help"
grep -q "vt4patch status \[<game folder>\]" "$work/help" || fail "help text"

# Every component, the textures from a bundle that the package's vt4bundle makes.
mkdir -p "$work/textures/vt4patch-hd-textures/mech" "$work/textures/vt4patch-hd-normals/mech" "$work/bundles"
printf 'hull texture' >"$work/textures/vt4patch-hd-textures/mech/hull.dds"
printf 'hull normals' >"$work/textures/vt4patch-hd-normals/mech/hull_n.dds"
"$root/usr/bin/vt4bundle" create "$work/textures" "$work/bundles" >"$work/bundle" 2>&1 ||
    { cat "$work/bundle"; fail "vt4bundle create from the package"; }
"$vt4sample" game "$work/game" >/dev/null || fail "vt4sample game"
"$root/usr/bin/vt4patch" install --yes --vt5 --full-company --hd-movies --hd-textures --bundles "$work/bundles" \
    "$work/game" >"$work/install" 2>&1 || { cat "$work/install"; fail "install from the package"; }
grep -q "^Upscaled movies: 21 installed, 0 already up to date$" "$work/install" || fail "movies"
grep -q "^Upscaled textures: 2 files installed (0 MB)$" "$work/install" || { cat "$work/install"; fail "textures"; }
"$root/usr/bin/vt4patch" status "$work/game" >"$work/status" 2>&1 || { cat "$work/status"; fail "status"; }
echo "package test passed: $(basename "$deb")"
