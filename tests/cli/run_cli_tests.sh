#!/bin/sh
# Drives the console front end the way a person does, on fresh sample game
# folders, and checks what it prints and its exit status.
#   run_cli_tests.sh "<runner or empty>" <vt4patch> <vt4sample> <work folder>
# The runner (the Wine wrapper for the Windows build) is put before vt4patch.
set -u
runner=$1 vt4patch=$2 vt4sample=$3 work=$4
passed=0 failed=0

rm -rf "$work"
mkdir -p "$work"

# run <name> <expected status> <stdin text> <vt4patch arguments...>
run() {
    name=$1 want=$2 input=$3
    shift 3
    printf '%s' "$input" | $runner "$vt4patch" "$@" >"$work/$name.out" 2>"$work/$name.err"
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
# applies its plan, and no lock file stays.
game twice
cp "$work/twice/options.ini" "$work/twice.options.orig"
mkfifo "$work/twice.answer"
$runner "$vt4patch" install "$work/twice" <"$work/twice.answer" >"$work/twice1.out" 2>&1 &
first=$!
exec 3>"$work/twice.answer"
waited=0
while ! grep -q "Apply the patch?" "$work/twice1.out" 2>/dev/null && [ "$waited" -lt 1200 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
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
diff -r "$work/damaged.orig" "$work/damaged" >/dev/null && passed=$((passed + 1)) ||
    { echo "FAIL damaged: the folder changed"; failed=$((failed + 1)); }

# No such folder.
if run nofolder 1 "" install --yes "$work/no-such-folder"; then
    expect nofolder stderr "error: install directory not found"
fi

# Usage.
run noargs 64 "" && expect noargs stderr "vt4patch: missing command"
run badopt 64 "" install --yes --bogus "$work/fresh" && expect badopt stderr "vt4patch: unknown option --bogus"
run nodir 64 "" install --yes && expect nodir stderr "vt4patch: install needs the game folder"
run help 0 "" --help && count help "vt4patch install <game folder>" 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
