#!/bin/sh
# Drives the console front end the way a person does, on fresh sample game
# folders, and checks what it prints and its exit status.
#   run_cli_tests.sh "<runner or empty>" <vt4patch> <vt4sample> <work folder> [<vt4bundle>]
# The runner (the Wine wrapper for the Windows build) is put before vt4patch.
# With vt4bundle (the native build), an install with textures is checked too.
set -u
runner=$1 vt4patch=$2 vt4sample=$3 work=$4 vt4bundle=${5:-}
passed=0 failed=0
# Put before the program by `at`: the environment of a discovery run.
envs=

rm -rf "$work"
mkdir -p "$work"
# File names inside the game folder show with the system's separator.
if [ -n "$runner" ]; then sep='\'; else sep=/; fi

# stamps <folder>: every entry with its modification and change times, the
# folder's own included.
stamps() {
    find "$1" -printf '%p %T@ %C@\n' | sort
}

# run <name> <expected status> <stdin text> <vt4patch arguments...>
run() {
    name=$1 want=$2 input=$3
    shift 3
    printf '%s' "$input" | $envs $runner "$vt4patch" "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    if [ "$status" -eq 77 ] && [ -n "$runner" ]; then
        echo "skipped: the runner cannot start the program on this machine"
        exit 77
    fi
    tr -d '\r' <"$work/$name.out" >"$work/$name.stdout"
    tr -d '\r' <"$work/$name.err" >"$work/$name.stderr"
    cat "$work/$name.stdout" "$work/$name.stderr" >"$work/$name.all"
    if [ "$status" -ne "$want" ]; then
        echo "FAIL $name: exit status $status, expected $want"
        sed 's/^/  | /' "$work/$name.all"
        failed=$((failed + 1))
        return 1
    fi
    return 0
}

# expect <name> <stream: stdout|stderr|all> <fixed line>
expect() {
    if ! grep -qxF -- "$3" "$work/$1.$2"; then
        echo "FAIL $1: no line '$3' in $2"
        sed 's/^/  | /' "$work/$1.all"
        failed=$((failed + 1))
        return 1
    fi
    passed=$((passed + 1))
}

# count <name> <pattern> <n>
count() {
    n=$(grep -c -- "$2" "$work/$1.all")
    if [ "$n" -ne "$3" ]; then
        echo "FAIL $1: '$2' appears $n times, expected $3"
        failed=$((failed + 1))
        return 1
    fi
    passed=$((passed + 1))
}

game() {
    "$vt4sample" game "$work/$1" >/dev/null || { echo "FAIL: vt4sample game $1"; exit 1; }
}

# A fresh sample game folder passes the checks.
game fresh
if run fresh 0 "" install --yes "$work/fresh"; then
    expect fresh stdout "vt4patch 3.0.0 - install"
    count fresh "^Install: .*fresh\$" 1
    count fresh "^VT4Hire.exe SHA-256: [0-9a-f]\{64\}\$" 1
    expect fresh stdout "Verifying core files:"
    expect fresh stdout "Core manifest: 32 verified, 0 missing, 0 mismatch (32 entries)"
fi

# Declined at the prompt: nothing changes.
game declined
cp -r "$work/declined" "$work/declined.orig"
if run declined 3 "n
" install "$work/declined"; then
    count declined "Apply the patch? \[y/N\] Aborted.\$" 1
    diff -r "$work/declined.orig" "$work/declined" >/dev/null && passed=$((passed + 1)) ||
        { echo "FAIL declined: the folder changed"; failed=$((failed + 1)); }
fi

# A first install with the movies, an update without them, an update with
# them, an uninstall and a second one: the folder is the fresh one again.
game cycle
cp -r "$work/cycle" "$work/cycle.orig"
if run cycle1 0 "y
" install --hd-movies "$work/cycle"; then
    # the answer is not echoed, so the prompt and the next line share a line
    count cycle1 "^Apply the patch? \[y/N\] " 1
    count cycle1 "Upscaled movies: 21 installed, 0 already up to date\$" 1
    count cycle1 "^  - backups: options.ini.vt4patch-backup\$" 1
    count cycle1 "^  record      .*vt4patch-install.ini\$" 1
    count cycle1 "warning:" 0
    [ -f "$work/cycle/Vanteon 4 Hirelings (Windowed).lnk" ] && passed=$((passed + 1)) ||
        { echo "FAIL cycle1: no windowed shortcut"; failed=$((failed + 1)); }
fi
if run cycle2 0 "" install --yes "$work/cycle"; then
    expect cycle2 stdout "  - keep the display settings in options.ini; repair invalid ones (update)"
    expect cycle2 stdout "Removed 21 upscaled movie(s)"
fi
run cycle3 0 "" install --yes --hd-movies "$work/cycle" &&
    expect cycle3 stdout "Upscaled movies: 21 installed, 0 already up to date"
if run cycle4 0 "y
" uninstall "$work/cycle"; then
    expect cycle4 stdout "Restored options.ini"
    expect cycle4 stdout "Uninstall complete."
fi
if run cycle5 0 "" uninstall --yes "$work/cycle"; then
    expect cycle5 stdout "No install record found; removing known hook files only."
fi
diff -r "$work/cycle.orig" "$work/cycle" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL cycle: the folder differs from the fresh one after uninstall"; failed=$((failed + 1)); }

# One core file changed, another removed.
game changed
printf 'changed' >"$work/changed/VT4Core.dll"
rm "$work/changed/VT4Pack.dll"
if run changed 2 "" install --yes "$work/changed"; then
    count changed "^  mismatch: .*VT4Core.dll\$" 1
    count changed "^            expected [0-9a-f]\{64\}\$" 1
    count changed "^            actual   [0-9a-f]\{64\}\$" 1
    count changed "^  missing : .*VT4Pack.dll\$" 1
    expect changed stdout "Core manifest: 30 verified, 1 missing, 1 mismatch (32 entries)"
    expect changed stderr "error: this install does not match the supported 3.1c baseline. Nothing was changed."
fi

# VT4Hire.exe changed by one byte.
game exe
printf 'Z' | dd of="$work/exe/VT4Hire.exe" bs=1 seek=1000 conv=notrunc 2>/dev/null
if run exe 2 "" install --yes "$work/exe"; then
    expect exe stderr "error: unsupported VT4Hire.exe build"
    count exe "^expected: [0-9a-f]\{64\}\$" 1
    count exe "^actual:   [0-9a-f]\{64\}\$" 1
    count exe "Verifying core files" 0
fi

# Two runs at once: the first waits at its prompt while a second one starts.
# The second fails at once and changes nothing; the first, confirmed, then
# applies its plan, and no lock file stays. The prompt shows while the first
# run waits (the runner passes the output on as it comes).
game twice
cp "$work/twice/options.ini" "$work/twice.options.orig"
mkfifo "$work/twice.answer"
$runner "$vt4patch" install "$work/twice" <"$work/twice.answer" >"$work/twice1.out" 2>&1 &
first=$!
exec 3>"$work/twice.answer"
waited=0
while ! grep -q "Apply the patch?" "$work/twice1.out" 2>/dev/null && [ "$waited" -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
echo "twice: the first run's prompt showed after $((waited / 10)).$((waited % 10)) s"
if grep -q "Apply the patch?" "$work/twice1.out" && kill -0 "$first" 2>/dev/null; then
    passed=$((passed + 1))
else
    echo "FAIL twice1: no prompt while the first run waits"
    sed 's/^/  | /' "$work/twice1.out"
    failed=$((failed + 1))
fi
if run twice2 1 "" install --yes "$work/twice"; then
    expect twice2 stderr "error: another setup run is working on this folder"
    count twice2 "Plan:" 0
fi
printf 'y\n' >&3
exec 3>&-
wait "$first"
first_status=$?
[ "$first_status" -eq 0 ] && passed=$((passed + 1)) ||
    { echo "FAIL twice1: exit status $first_status"; sed 's/^/  | /' "$work/twice1.out"; failed=$((failed + 1)); }
cmp -s "$work/twice.options.orig" "$work/twice/options.ini.vt4patch-backup" && [ ! -e "$work/twice/vt4patch.lock" ] &&
    passed=$((passed + 1)) || { echo "FAIL twice: backup or lock file wrong"; failed=$((failed + 1)); }

# A damaged journal of an interrupted run: install and uninstall stop with
# status 1, keep it and change nothing.
game damaged
printf 'vt4patch journal 1\nnew\tdinput.dll\t0123456789abcdef\n' >"$work/damaged/vt4patch-journal.txt"
cp -r "$work/damaged" "$work/damaged.orig"
for command in install uninstall; do
    if run "damaged-$command" 1 "" "$command" --yes "$work/damaged"; then
        count "damaged-$command" \
            "^error: .*vt4patch-journal.txt, the journal of an interrupted run, is damaged; it was kept and nothing was changed\$" 1
    fi
done
# status and a dry run report it too, and fail.
run damaged-status 1 "" status "$work/damaged" &&
    count damaged-status "^error: .*vt4patch-journal.txt, the journal of an interrupted run, is damaged or cannot be read" 1
# Linux paths in Linux output use '/'.
[ -n "$runner" ] || count damaged-status "/damaged/vt4patch-journal.txt, the journal" 1
run damaged-dry 1 "" install --dry-run "$work/damaged" && count damaged-dry "Dry run: nothing was changed." 0
diff -r "$work/damaged.orig" "$work/damaged" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL damaged: the folder changed"; failed=$((failed + 1)); }

# No such folder: the path is named, with EX_NOINPUT.
for command in install uninstall status; do
    run "nofolder-$command" 66 "" "$command" "$work/no-such-folder" &&
        count "nofolder-$command" "^error: game folder not found: .*no-such-folder\$" 1
done

# A folder that holds neither the game nor a record: uninstall refuses and
# leaves nothing there, not even a lock file.
mkdir -p "$work/notgame"
if run notgame 1 "" uninstall --yes "$work/notgame"; then
    count notgame "^error: VT4Hire.exe not found in the game folder, and no install record: nothing to uninstall in .*notgame\$" 1
    count notgame "Uninstall complete" 0
fi
[ -z "$(ls -A "$work/notgame")" ] && passed=$((passed + 1)) ||
    { echo "FAIL notgame: something was left in the folder"; failed=$((failed + 1)); }

# No answer to the question (standard input closed, as under a script).
game noanswer
if run noanswer 3 "" install "$work/noanswer"; then
    count noanswer "Apply the patch? \[y/N\] Aborted.\$" 1
    expect noanswer stdout "No answer on standard input: use --yes to go ahead without asking."
fi

# Usage.
run noargs 64 "" && expect noargs stderr "vt4patch: missing command"
run badopt 64 "" install --yes --bogus "$work/fresh" && expect badopt stderr "vt4patch: unknown option --bogus"
# A short option is never taken for the game folder.
run shortopt 64 "" install -x "$work/fresh" && expect shortopt stderr "vt4patch: unknown option -x"
run version 0 "" --version && expect version stdout "vt4patch 3.0.0"
game shorty
run shorty 0 "" install -y "$work/shorty" && count shorty "^Install: .*shorty\$" 1
# Textures asked for from a folder without bundle files: wrong usage, before
# anything runs.
mkdir -p "$work/emptybundles"
game nobundle
cp -r "$work/nobundle" "$work/nobundle.orig"
if run nobundle1 64 "" install --yes --hd-textures --bundles "$work/no-such-bundles" "$work/nobundle"; then
    count nobundle1 "^vt4patch: --bundles .*no-such-bundles: no such folder\$" 1
    count nobundle1 "Install:" 0
fi
if run nobundle2 64 "" install --yes --hd-textures --bundles "$work/emptybundles" "$work/nobundle"; then
    count nobundle2 "^vt4patch: --bundles .*emptybundles: no texture bundle files (VT4Hire-ModernizationPatch-Textures-\*.vt4tex) in this folder\$" 1
fi
diff -r "$work/nobundle.orig" "$work/nobundle" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL nobundle: the folder changed"; failed=$((failed + 1)); }
# Without --bundles, the line says where the files were looked for.
if run nobundle3 0 "" install --yes --hd-textures "$work/nobundle"; then
    count nobundle3 "^Upscaled textures: not installed - the VT4Hire-ModernizationPatch-Textures-\*\.vt4tex files were not found in ." 1
    count nobundle3 "next to the installer" 0
fi
# at <folder> <home> <run arguments...>: a run in that folder with that home
# folder, without WINEPREFIX (the paths hold no blanks).
at() {
    at_dir=$1 envs="env HOME=$2 WINEPREFIX= XDG_DATA_HOME= XDG_CONFIG_HOME="
    shift 2
    cd "$at_dir" || exit 1
    run "$@"
    at_status=$?
    cd - >/dev/null
    envs=
    return $at_status
}

# No folder named, and none to be found (natively: under Wine, HOME is no
# Windows path).
if [ -z "$runner" ]; then
    mkdir -p "$work/nowhere/home"
    at "$work/nowhere" "$work/nowhere/home" nodir 64 "" install --yes &&
        expect nodir stderr "error: no game folder found in the current directory, in a Wine prefix or in Steam"
fi
run help 0 "" --help && count help "vt4patch install \[<game folder>\]" 1

# Dry runs and status print their plan and change nothing, not even the
# folder's times.
game dry
cp -r "$work/dry" "$work/dry.orig"
stamps "$work/dry" >"$work/dry.times"
sleep 0.05
if run dry 0 "" install --dry-run --hd-movies "$work/dry"; then
    count dry "^  - install 21 upscaled movies in vt4patch-hd" 1
    expect dry stdout "Dry run: nothing was changed."
    count dry "Apply the patch?" 0
fi
run dryun 0 "" uninstall --dry-run "$work/dry" && expect dryun stdout "  - restore backups"
run drystatus 0 "" status "$work/dry" && expect drystatus stdout "Patch: not installed"
diff -r "$work/dry.orig" "$work/dry" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL dry: the folder changed"; failed=$((failed + 1)); }
stamps "$work/dry" | cmp -s - "$work/dry.times" && passed=$((passed + 1)) ||
    { echo "FAIL dry: the times in the folder changed"; failed=$((failed + 1)); }

# status: intact after an install, then one movie changed, one proxy DLL
# replaced and one texture file deleted; the check itself changes nothing.
game st
if run st0 0 "" status "$work/st"; then
    expect st0 stdout "Patch: not installed"
fi
run stinst 0 "" install --yes --hd-movies "$work/st"
printf '# textures\r\nvt4patch-hd-textures\\a.dds\r\nvt4patch-hd-normals\\b.dds\r\n' >"$work/st/vt4patch-textures.txt"
mkdir -p "$work/st/vt4patch-hd-textures" "$work/st/vt4patch-hd-normals"
printf 'a' >"$work/st/vt4patch-hd-textures/a.dds"
printf 'b' >"$work/st/vt4patch-hd-normals/b.dds"
if run st1 0 "" status "$work/st"; then
    expect st1 stdout "Release: 3.1c, supported"
    count st1 "^Patch: installed, version 3.0.0, [0-9-]*T[0-9:]*Z\$" 1
    expect st1 stdout "Components: upscaled movies"
    expect st1 stdout "All 30 recorded files are as installed."
    # Only problems are listed; --verbose lists every file.
    count st1 "^  ok  " 0
    count st1 "^  changed\|^  missing" 0
fi
# Under Wine the Windows build sets the two DLL overrides, listed beside the files.
verbose_ok=30
[ -z "$runner" ] || verbose_ok=32
run st1v 0 "" status --verbose "$work/st" && count st1v "^  ok  " $verbose_ok
movie=$(ls "$work/st/vt4patch-hd" | head -n 1)
printf 'changed' >>"$work/st/vt4patch-hd/$movie"
printf 'not the hook' >"$work/st/dinput.dll"
rm "$work/st/vt4patch-hd-normals/b.dds"
cp -r "$work/st" "$work/st.before"
if run st2 1 "" status "$work/st"; then
    expect st2 stdout "  changed  vt4patch-hd$sep$movie"
    expect st2 stdout "  changed  dinput.dll"
    expect st2 stdout "  missing  vt4patch-hd-normals${sep}b.dds"
    expect st2 stdout "3 of 30 recorded files changed or missing."
    count st2 "^  ok  " 0
fi
# One JSON object on one line, nothing else on standard output.
if run stjson 1 "" status --json "$work/st"; then
    count stjson "^{\"folder\":.*\"result\":1,\"release\":\"supported\",.*\"patch\":\"installed\",.*}\$" 1
    count stjson "{\"name\":\"dinput.dll\",\"state\":\"changed\"}" 1
    [ "$(wc -l <"$work/stjson.stdout")" -eq 1 ] && passed=$((passed + 1)) ||
        { echo "FAIL stjson: more than one line on standard output"; failed=$((failed + 1)); }
    if command -v python3 >/dev/null 2>&1; then
        python3 -c 'import json, sys; d = json.load(sys.stdin); assert d["problems"] == 3, d' <"$work/stjson.stdout" &&
            passed=$((passed + 1)) || { echo "FAIL stjson: not the JSON expected"; failed=$((failed + 1)); }
    fi
fi
diff -r "$work/st.before" "$work/st" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL st2: status changed the folder"; failed=$((failed + 1)); }
printf 'Z' | dd of="$work/st/VT4Hire.exe" bs=1 seek=10 conv=notrunc 2>/dev/null
run st3 2 "" status "$work/st" && expect st3 stdout "Release: not the supported release 3.1c"

# Discovery, natively: a home folder laid out like Steam's, with a second
# library named by libraryfolders.vdf and a link to the Steam folder as Steam
# makes it. (Under Wine the home folder is no Windows path; the unit tests
# cover discovery there.)
if [ -z "$runner" ]; then
    home=$work/home
    steam=$home/.local/share/Steam
    lib=$work/library2
    release="Vanteon Hirelings - Brasswick Gearbale"
    mkdir -p "$steam/steamapps" "$home/.steam" "$work/cwd"
    ln -s "$steam" "$home/.steam/steam"
    cat >"$steam/steamapps/libraryfolders.vdf" <<VDF
"libraryfolders"
{
	"0"
	{
		"path"		"$steam"
	}
	"1"
	{
		"path"		"$lib"
		"apps"
		{
			"2981350"		"3"
		}
	}
}
VDF
    pfx=$lib/steamapps/compatdata/2981350/pfx
    mkdir -p "$pfx/drive_c/Program Files (x86)/Brasswick Releases"
    game steamgame
    mv "$work/steamgame" "$pfx/drive_c/Program Files (x86)/Brasswick Releases/$release"
    found="$pfx/drive_c/Program Files (x86)/Brasswick Releases/$release"
    if at "$work/cwd" "$home" find1 0 "" find; then
        expect find1 stdout "$found"
        expect find1 stdout "  in the Steam prefix $pfx (app 2981350)"
        expect find1 stdout "  patch: not installed"
        count find1 "^/" 1
    fi
    if at "$work/cwd" "$home" auto 0 "" install --yes; then
        count auto "^Install: $found\$" 1
        # the first line after the header says where it was found
        sed -n 3p "$work/auto.stdout" | grep -qxF "Found in the Steam prefix $pfx (app 2981350)" &&
            passed=$((passed + 1)) || { echo "FAIL auto: no 'Found in' line after the header"; failed=$((failed + 1)); }
    fi
    [ -f "$found/vt4patch-install.ini" ] && passed=$((passed + 1)) ||
        { echo "FAIL auto: not installed in the Steam prefix"; failed=$((failed + 1)); }
    at "$work/cwd" "$home" find2 0 "" find && expect find2 stdout "  patch: installed, version 3.0.0"
    if at "$work/cwd" "$home" findjson 0 "" find --json; then
        expect findjson stdout "{\"games\":[{\"folder\":\"$found\",\"found_in\":\"the Steam prefix $pfx (app 2981350)\",\"prefix\":\"$pfx\",\"app_id\":\"2981350\",\"patch\":\"installed\",\"version\":\"3.0.0\"}]}"
    fi
    at "$work/cwd" "$home" autost 0 "" status && expect autost stdout "Release: 3.1c, supported"

    # A second game, in a Bottles prefix: nothing is done without a folder.
    bottle=$home/.local/share/bottles/bottles/Vanteon
    mkdir -p "$bottle/drive_c/Games"
    game bottlegame
    mv "$work/bottlegame" "$bottle/drive_c/Games/$release"
    if at "$work/cwd" "$home" two 64 "" install --yes; then
        expect two stderr "error: 2 game folders found; name the one to use:"
        expect two stderr "  $found"
        expect two stderr "    in the Bottles prefix $bottle"
        expect two stderr "    vt4patch install '$bottle/drive_c/Games/$release'"
    fi
    [ ! -f "$bottle/drive_c/Games/$release/vt4patch-install.ini" ] && passed=$((passed + 1)) ||
        { echo "FAIL two: installed although two games were found"; failed=$((failed + 1)); }
    at "$work/cwd" "$home" find3 0 "" find && count find3 "^/" 2
    # Of the two, the one in the current directory is taken.
    at "$found" "$home" herewins 0 "" install --dry-run && count herewins "^Install: $found\$" 1

    # A game that Steam installed: steamapps/common/<installdir>, named by the
    # library's app manifest, with Proton's prefix beside it in compatdata.
    home3=$work/home3
    steam3=$home3/.local/share/Steam
    common="$steam3/steamapps/common/Vanteon Hirelings"
    pfx3=$steam3/steamapps/compatdata/2981350/pfx
    mkdir -p "$steam3/steamapps/common" "$pfx3/drive_c/windows" "$pfx3/dosdevices"
    printf '"AppState"\n{\n\t"appid"\t\t"2981350"\n\t"installdir"\t\t"Vanteon Hirelings"\n}\n' \
        >"$steam3/steamapps/appmanifest_2981350.acf"
    printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n' >"$pfx3/user.reg"
    game steamcopy
    mv "$work/steamcopy" "$common"
    if at "$work/cwd" "$home3" findcopy 0 "" find; then
        expect findcopy stdout "$common"
        expect findcopy stdout "  in the Steam library $steam3 (app 2981350, prefix $pfx3)"
    fi
    if at "$common" "$home3" copyinst 0 "" install --yes; then
        count copyinst "^Install: $common\$" 1
        count copyinst "set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe ($pfx3/user.reg)" 1
        count copyinst "Launch with the new shortcut" 1
    fi
    grep -qF '[Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides]' "$pfx3/user.reg" &&
        grep -qxF '"ddraw"="native,builtin"' "$pfx3/user.reg" && passed=$((passed + 1)) ||
        { echo "FAIL copyinst: no overrides in $pfx3/user.reg"; failed=$((failed + 1)); }
    at "$common" "$home3" copyst 0 "" status &&
        expect copyst stdout "Wine DLL overrides: set ($pfx3/user.reg)"
    # The overrides taken out of the prefix by hand: status says so, in both
    # of its forms, whether the folder was found or named.
    cp "$pfx3/user.reg" "$work/user.reg.kept"
    awk '/^\[/ { skip = index($0, "VT4Hire.exe") > 0 } !skip' "$work/user.reg.kept" >"$pfx3/user.reg"
    if at "$common" "$home3" copygone 1 "" status; then
        expect copygone stdout "Wine DLL overrides for VT4Hire.exe ($pfx3/user.reg):"
        expect copygone stdout "  missing  ddraw"
        expect copygone stdout "  missing  dinput"
    fi
    at "$work/cwd" "$home3" copygonenamed 1 "" status "$common" &&
        expect copygonenamed stdout "  missing  ddraw"
    if at "$common" "$home3" copygonejson 1 "" status --json; then
        [ "$(grep -o '"dll":"[a-z]*","mode":"","state":"missing"' "$work/copygonejson.stdout" | wc -l)" -eq 2 ] &&
            passed=$((passed + 1)) || { echo "FAIL copygonejson: not two missing overrides"; failed=$((failed + 1)); }
    fi
    cp "$work/user.reg.kept" "$pfx3/user.reg"
    # By its app id from anywhere, and uninstalled: the overrides go again.
    at "$work/cwd" "$home3" copyun 0 "" uninstall --yes --appid 2981350
    grep -qF 'VT4Hire.exe' "$pfx3/user.reg" && { echo "FAIL copyun: overrides left"; failed=$((failed + 1)); } ||
        passed=$((passed + 1))
    at "$work/cwd" "$home3" noapp 64 "" install --yes --appid 7 &&
        expect noapp stderr "error: no game folder found for the Steam app 7"

    # A folder in no prefix, with a prefix named by hand; and none at all.
    game named
    if run namedpfx 0 "" install --yes --prefix "$pfx3" "$work/named"; then
        count namedpfx "($pfx3/user.reg)" 1
    fi
    grep -qF 'VT4Hire.exe' "$pfx3/user.reg" && passed=$((passed + 1)) ||
        { echo "FAIL namedpfx: no overrides in the named prefix"; failed=$((failed + 1)); }
    run badpfx 64 "" install --yes --prefix "$work/cwd" "$work/named" &&
        expect badpfx stderr "error: not a Wine prefix (no drive_c and user.reg): $work/cwd"
    game loose
    if run loose 0 "" install --yes "$work/loose"; then
        expect loose stdout "The overrides are not set in a Wine prefix; start the game with them:"
        expect loose stdout '  Steam launch options:  WINEDLLOVERRIDES="dinput,ddraw=n,b" %command%'
        count loose "Launch with the new shortcut" 0
    fi
fi

# Textures from a bundle that vt4bundle made, natively. On a terminal (made
# with script(1)) the extraction draws its progress line on standard error and
# takes it down before the run's next line; into a pipe nothing is drawn. Then
# status names a deleted texture file.
if [ -n "$vt4bundle" ] && command -v script >/dev/null 2>&1; then
    src=$work/texsrc
    mkdir -p "$src/vt4patch-hd-textures/mech" "$src/vt4patch-hd-normals/mech" "$work/texbundles"
    i=1
    while [ "$i" -le 40 ]; do
        head -c 100000 /dev/urandom >"$src/vt4patch-hd-textures/mech/t$i.dds"
        i=$((i + 1))
    done
    printf 'normal map' >"$src/vt4patch-hd-normals/mech/t1_n.dds"
    "$vt4bundle" create "$src" "$work/texbundles" >/dev/null 2>&1 || { echo "FAIL: vt4bundle create"; exit 1; }
    game textty
    script -qec "'$vt4patch' install --yes --hd-textures --bundles '$work/texbundles' '$work/textty'" /dev/null \
        </dev/null >"$work/textty.raw" 2>&1
    status=$?
    tr '\r' '\n' <"$work/textty.raw" >"$work/textty.all"
    [ "$status" -eq 0 ] && passed=$((passed + 1)) ||
        { echo "FAIL textty: exit status $status"; sed 's/^/  | /' "$work/textty.all"; failed=$((failed + 1)); }
    count textty "^Upscaled textures: 1 of 41 files, 0 of 3 MB" 1
    count textty "^Upscaled textures: 41 of 41 files, 3 of 3 MB" 1
    # The run's own line stands on a line of its own, right after the progress
    # line was blanked.
    count textty "^Upscaled textures: 41 files installed (3 MB)\$" 1
    awk '/^Upscaled textures: 41 files installed/ { if (prev ~ /^ +$/) ok = 1 } { prev = $0 } END { exit !ok }' \
        "$work/textty.all" && passed=$((passed + 1)) ||
        { echo "FAIL textty: the progress line was not taken down before the run's line"; failed=$((failed + 1)); }

    game texpipe
    if run texpipe 0 "" install --yes --hd-textures --bundles "$work/texbundles" "$work/texpipe"; then
        expect texpipe stdout "Upscaled textures: 41 files installed (3 MB)"
        count texpipe " of 41 files" 0
    fi
    run texst0 0 "" status --verbose "$work/texpipe" && expect texst0 stdout "  ok       vt4patch-hd-textures/mech/t7.dds"
    rm "$work/texpipe/vt4patch-hd-textures/mech/t7.dds"
    if run texst1 1 "" status "$work/texpipe"; then
        expect texst1 stdout "  missing  vt4patch-hd-textures/mech/t7.dds"
        count texst1 "^  missing" 1
        count texst1 "Checking files" 0
    fi
fi

# The console also finds the bundle files in the current directory.
if [ -n "$vt4bundle" ] && [ -d "$work/texbundles" ]; then
    game texcwd
    mkdir -p "$work/nowhere/home"
    at "$work/texbundles" "$work/nowhere/home" texcwd 0 "" install --yes --hd-textures "$work/texcwd" &&
        expect texcwd stdout "Upscaled textures: 41 files installed (3 MB)"
    "$vt4bundle" --version >"$work/bundleversion.stdout" 2>&1
    grep -qxF "vt4bundle 3.0.0" "$work/bundleversion.stdout" && passed=$((passed + 1)) ||
        { echo "FAIL vt4bundle --version"; failed=$((failed + 1)); }
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
