#!/bin/sh
# The upscaled textures through the console front end, on a fresh sample game
# folder, with bundles made by vt4bundle (two parts; stored, LZMS and copy
# entries): a first install, a second run that finds them installed, a newer
# bundle that replaces them, the switch turned off, and an uninstall after
# which the folder is the fresh one again, byte for byte.
#   texture_cycle.sh <vt4patch> <vt4bundle> <vt4sample> <work folder>
set -u
vt4patch=$1 vt4bundle=$2 vt4sample=$3 work=$4
passed=0 failed=0

rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAIL $1"
    [ -z "${2:-}" ] || sed 's/^/  | /' "$work/$2.all"
    failed=$((failed + 1))
}

# run <name> <vt4patch arguments...>: must exit with 0
run() {
    name=$1
    shift
    "$vt4patch" "$@" >"$work/$name.stdout" 2>"$work/$name.stderr" </dev/null
    status=$?
    cat "$work/$name.stdout" "$work/$name.stderr" >"$work/$name.all"
    [ "$status" -eq 0 ] || { fail "$name: exit status $status" "$name"; return 1; }
}

# expect <name> <fixed line>
expect() {
    grep -qxF -- "$2" "$work/$1.all" && passed=$((passed + 1)) || fail "$1: no line '$2'" "$1"
}

# check <description> <command...>
check() {
    description=$1
    shift
    "$@" && passed=$((passed + 1)) || fail "$description"
}

# Texture files: compressible ones (LZMS entries), noise that does not
# shrink (stored entries) and a duplicate (a copy entry); over 1 MB, so that
# parts of 1 MB make two.
src="$work/source"
mkdir -p "$src/vt4patch-hd-textures/mechs" "$src/vt4patch-hd-textures/terrain" "$src/vt4patch-hd-normals/mechs"
yes "atlas body texel row 0123456789abcdef" | head -c 400000 >"$src/vt4patch-hd-textures/mechs/atlas_body.dds"
head -c 700000 /dev/urandom >"$src/vt4patch-hd-textures/mechs/atlas_legs.dds"
head -c 600000 /dev/urandom >"$src/vt4patch-hd-textures/terrain/sand.dds"
cp "$src/vt4patch-hd-textures/terrain/sand.dds" "$src/vt4patch-hd-textures/terrain/sand_copy.dds"
yes "normal map texel" | head -c 300000 >"$src/vt4patch-hd-normals/mechs/atlas_body_n.dds"

"$vt4bundle" create "$src" "$work/bundle1" --part-size 1 >"$work/create1.all" 2>&1 ||
    { fail "vt4bundle create" create1; exit 1; }
check "two parts" [ "$(ls "$work/bundle1"/*.vt4tex | wc -l)" -eq 2 ]
check "LZMS, stored and copy entries" grep -q "5 files (2 LZMS, 2 stored, 1 copies)" "$work/create1.all"

"$vt4sample" game "$work/game" >/dev/null && cp -r "$work/game" "$work/fresh" || { echo "FAIL: vt4sample"; exit 1; }
game="$work/game"

# The two texture folders of the game hold exactly the source's files.
same_textures() {
    diff -r "$src/vt4patch-hd-textures" "$game/vt4patch-hd-textures" && diff -r "$src/vt4patch-hd-normals" "$game/vt4patch-hd-normals"
}

# 1. A first install with the textures.
if run install1 install --yes --hd-textures --bundles "$work/bundle1" "$game"; then
    expect install1 "Upscaled textures: on, from 2 bundle file(s) (Ctrl+F10 in game)"
    expect install1 '  - install 5 upscaled texture files in vt4patch-hd-textures\ and vt4patch-hd-normals\ (2 MB)'
    expect install1 "Upscaled textures: 5 files installed (2 MB)"
    check "install1: the files" same_textures
    check "install1: the list" [ "$(grep -c '^vt4patch-hd-' "$game/vt4patch-textures.txt")" -eq 5 ]
    check "install1: the hook flag" grep -q "hd_textures=1" "$game/vt4hook.ini"
    check "install1: the record" grep -q "^hd_textures=1" "$game/vt4patch-install.ini"
    check "install1: the record's bundle id" grep -q "^hd_textures_bundle=[0-9a-f]\{32\}" "$game/vt4patch-install.ini"
fi

# 2. Again: already installed.
if run install2 install --yes --hd-textures --bundles "$work/bundle1" "$game"; then
    expect install2 "Upscaled textures: on, already installed (Ctrl+F10 in game)"
    check "install2: nothing extracted" [ "$(grep -c 'files installed' "$work/install2.all")" -eq 0 ]
fi

# 3. A newer bundle: one file dropped, one changed, one added.
rm "$src/vt4patch-hd-textures/mechs/atlas_legs.dds"
yes "atlas body texel row, sharper" | head -c 450000 >"$src/vt4patch-hd-textures/mechs/atlas_body.dds"
yes "sand normal" | head -c 90000 >"$src/vt4patch-hd-normals/terrain_sand_n.dds"
"$vt4bundle" create "$src" "$work/bundle2" >"$work/create2.all" 2>&1 || { fail "vt4bundle create (newer)" create2; exit 1; }
if run install3 install --yes --hd-textures --bundles "$work/bundle2" "$game"; then
    expect install3 "Upscaled textures: on, from 1 bundle file(s) (Ctrl+F10 in game)"
    expect install3 "Removed 1 upscaled texture file(s)"
    check "install3: the stale file removed" [ ! -e "$game/vt4patch-hd-textures/mechs/atlas_legs.dds" ]
    check "install3: the new files" same_textures
fi

# 4. The switch off: removal.
if run install4 install --yes --bundles "$work/bundle2" "$game"; then
    expect install4 "Upscaled textures: off"
    expect install4 "  - remove the upscaled textures"
    expect install4 "Removed 5 upscaled texture file(s)"
    check "install4: no texture folder or list" [ ! -e "$game/vt4patch-hd-textures" ] && [ ! -e "$game/vt4patch-hd-normals" ] &&
        [ ! -e "$game/vt4patch-textures.txt" ]
    check "install4: the record" grep -q "^hd_textures=0" "$game/vt4patch-install.ini"
fi

# 5. On again, then the uninstall: the fresh folder, byte for byte.
run install5 install --yes --hd-textures --bundles "$work/bundle2" "$game"
if run uninstall uninstall --yes "$game"; then
    expect uninstall '  - remove the upscaled textures (vt4patch-hd-textures\, vt4patch-hd-normals\)'
    expect uninstall "Uninstall complete."
fi
check "the folder after the uninstall is the fresh one" diff -r "$work/fresh" "$game"

# A source file under a name the run keeps for its own files is never packed.
mkdir -p "$work/reservedsrc/vt4patch-hd-textures"
echo one >"$work/reservedsrc/vt4patch-hd-textures/Beach.dds.vt4patch-replaced"
"$vt4bundle" create "$work/reservedsrc" "$work/reservedbundle" >"$work/reserved.all" 2>&1
check "create: refuses a name the patch keeps for its own files" [ $? -ne 0 ]
expect reserved "error: the installer would refuse this path: vt4patch-hd-textures/Beach.dds.vt4patch-replaced"

# 6. Damaged bundles: entries whose names differ only in letter case (one
# file on Windows), and a FIFO named like a part, which must not hang either
# vt4bundle verify or an install that searches the folder.
mkdir -p "$work/casesrc/vt4patch-hd-textures" "$work/casebundle"
echo one >"$work/casesrc/vt4patch-hd-textures/Beach.dds"
echo two >"$work/casesrc/vt4patch-hd-textures/beach.dds"
"$vt4bundle" create "$work/casesrc" "$work/casebundle" >/dev/null 2>&1 || fail "vt4bundle create of the case pair"
mkfifo "$work/casebundle/VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex"
timeout 60 "$vt4bundle" verify "$work/casebundle" >"$work/verify.all" 2>&1
check "verify: refuses the case pair and the FIFO" [ $? -eq 1 ]
expect verify "$work/casebundle\VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex: damaged: the entries vt4patch-hd-textures/Beach.dds and vt4patch-hd-textures/beach.dds differ only in letter case"
expect verify "$work/casebundle\VT4Hire-ModernizationPatch-Textures-3.0.0-2of2.vt4tex: not a texture bundle part"
"$vt4sample" game "$work/casegame" >/dev/null 2>&1 || fail "vt4sample game"
cp -r "$work/casegame" "$work/casefresh"
timeout 60 "$vt4patch" install --yes --hd-textures --bundles "$work/casebundle" "$work/casegame" \
    >"$work/caseinstall.all" 2>&1 </dev/null
check "install of the case pair: exit status 1" [ $? -eq 1 ]
expect caseinstall "error: the texture bundle file is damaged: $work/casebundle\VT4Hire-ModernizationPatch-Textures-3.0.0-1of1.vt4tex (download it again)"
# (A rollback keeps the backups it made, as always.)
check "the folder after the refused install is the fresh one" \
    diff -r -x '*.vt4patch-backup' "$work/casefresh" "$work/casegame"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
