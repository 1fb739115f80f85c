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
         usr/share/bash-completion/completions/vt4patch usr/share/bash-completion/completions/vt4bundle \
         usr/share/doc/vt4patch/copyright usr/share/doc/vt4patch/changelog.Debian.gz usr/share/doc/vt4patch/README; do
    [ -f "$root/$f" ] || fail "the package has no $f"
done
gzip -dc "$root/usr/share/man/man1/vt4patch.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page"
gzip -dc "$root/usr/share/man/man1/vt4bundle.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "vt4bundle's man page"
for page in vt4patch vt4bundle; do
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH SEE ALSO' || fail "$page's man page has no SEE ALSO"
done
# The players' README, not the developers'.
grep -q "^How to uninstall" "$root/usr/share/doc/vt4patch/README" || fail "the players' README"
[ -z "$(find "$root" -name 'README.md')" ] || fail "the developers' README is in the package"
grep -q "^ Section: utils$" "$work/info" || fail "section"
grep -q "^ Maintainer: .* <.*@.*>$" "$work/info" || fail "maintainer address"
grep -q "^License: Expat$" "$root/usr/share/doc/vt4patch/copyright" || fail "licence"
gzip -dc "$root/usr/share/doc/vt4patch/changelog.Debian.gz" | head -n 1 | grep -q "^vt4patch (.*-1) " ||
    fail "changelog.Debian"
bash -c ". '$root/usr/share/bash-completion/completions/vt4patch' && complete -p vt4patch" >/dev/null ||
    fail "bash completion does not load"
bash -c ". '$root/usr/share/bash-completion/completions/vt4bundle' && complete -p vt4bundle" >/dev/null ||
    fail "vt4bundle's bash completion does not load"
# complete <script> <words...>: what the completion offers for the last word,
# in a folder that holds a sub-folder.
complete_words() {
    script=$1
    shift
    mkdir -p "$work/completion/somefolder"
    (cd "$work/completion" && bash -c ". '$script'; COMP_WORDS=(\"\$@\"); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1));
        _\${COMP_WORDS[0]}; printf '%s\n' \"\${COMPREPLY[@]}\"" _ "$@")
}
completions=$root/usr/share/bash-completion/completions
complete_words "$completions/vt4patch" vt4patch install s | grep -qx somefolder || fail "no folder offered for install"
[ -z "$(complete_words "$completions/vt4patch" vt4patch status --appid s)" ] || fail "folders offered after --appid"
complete_words "$completions/vt4patch" vt4patch install --no- | grep -qx -- --no-hd-movies ||
    fail "--no-hd-movies not offered"
complete_words "$completions/vt4bundle" vt4bundle c | grep -qx create || fail "vt4bundle's commands"
[ -z "$(complete_words "$completions/vt4bundle" vt4bundle create --threads s)" ] ||
    fail "vt4bundle offers folders after --threads"

"$root/usr/bin/vt4patch" --help >"$work/help" 2>&1 || fail "vt4patch --help"
grep -q "vt4patch status \[<game folder>\]" "$work/help" || fail "help text"
"$root/usr/bin/vt4bundle" --help >"$work/bundlehelp" 2>&1 || fail "vt4bundle --help"
grep -q 'vt4patch-hd-textures/ and vt4patch-hd-normals/' "$work/bundlehelp" || fail "vt4bundle --help spells its folders with /"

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
