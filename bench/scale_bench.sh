#!/bin/sh
# How the texture steps grow with the number of files: a bundle of small
# files (4 KiB each, ten to a folder) at two sizes, 10,000 and 100,000 files
# by default, each installed on a fresh sample game folder with
# vt4patch install --yes --hd-textures, checked with vt4patch status and
# removed with vt4patch uninstall --yes. Prints for each step and size the
# median time, the time per 1,000 files and the peak resident memory (GNU
# time), and the larger size's figures against the smaller's: the goal is at
# most 1.2 for the time per 1,000 files and for the peak memory.
# The files and bundles are made once by vt4bundle and kept in the work folder.
#
#   bench/scale_bench.sh [rounds, default 1] [work folder]
#
# The work folder defaults to build/native/bench-scale (about 1.5 GB for the
# default sizes); it prints its file system. VT4_SCALE_SIZES sets the sizes
# (two numbers of files, the smaller first). VT4_SCALE_SIZES="100000 1000000"
# needs about 5 GB: the million files the bundle is made of (they go once it
# is made, and the bundle of 160 MB stays), then the million installed; it
# takes about a quarter of an hour the first time, ten minutes a round after
# (on a busy machine of 15 hardware threads), and prints how long it took.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
rounds=${1:-1}
[ "$rounds" -ge 1 ] 2>/dev/null || { echo "rounds: a number of at least 1" >&2; exit 64; }
build=build/native
base=${2:-$build/bench-scale}
sizes=${VT4_SCALE_SIZES:-10000 100000}
set -- $sizes
[ $# -eq 2 ] && [ "$1" -ge 10 ] 2>/dev/null && [ "$2" -gt "$1" ] 2>/dev/null ||
    { echo "VT4_SCALE_SIZES: two numbers of files of at least 10, the smaller first" >&2; exit 64; }
small=$1 large=$2
began=$(date +%s)
if [ ! -x "$build/vt4patch" ] || [ ! -x "$build/vt4bundle" ] || [ ! -x "$build/vt4sample" ]; then
    cmake --preset native >/dev/null
    cmake --build --preset native -j2 --target vt4patch vt4bundle vt4sample >/dev/null
fi
program=$(readlink -f "$build/vt4patch")

mkdir -p "$base"
base=$(readlink -f "$base")
echo "work folder: $base ($(df -PT "$base" | awk 'NR == 2 { print $2 }'))"
echo "machine: $(nproc) hardware threads, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# The folder of file i: ten files to a folder, the even ones below the
# textures, the odd ones below the normals.
folder_awk='
    function folder(root, i) {
        return sprintf("%s/%s/set%03d/tile%05d", root, i % 2 ? "vt4patch-hd-normals" : "vt4patch-hd-textures",
                       int(i / 10000), int(i / 10))
    }
'

# make_bundle N: N files of 4 KiB, each different (no copy entries), ten to a
# folder below both texture folders; only the bundle is kept.
make_bundle() {
    data="$base/bundle-$1"
    [ -f "$data/made" ] && return
    rm -rf "$data" "$base/source-$1"
    mkdir -p "$data"
    # The folders first, in one go; then the files.
    awk -v n="$1" -v root="$base/source-$1" 'BEGIN {
        for (i = 0; i < n; i += 10) { print folder(root, i); print folder(root, i + 1) }
    }
    '"$folder_awk" | xargs mkdir -p
    awk -v n="$1" -v root="$base/source-$1" 'BEGIN {
        for (i = 0; i < n; i++) {
            file = sprintf("%s/t%06d.dds", folder(root, i - i % 10 + i % 2), i)
            # 4096 bytes: a line naming the file, then rows of a pattern of its own.
            text = sprintf("texture %06d\n", i)
            row = ""
            for (c = 0; c < 63; c++) row = row sprintf("%c", 33 + (i * 7 + c * (i % 13 + 1)) % 90)
            while (length(text) + 64 <= 4096) text = text row "\n"
            while (length(text) < 4096) text = text "."
            printf "%s", text > file
            close(file)
        }
    }
    '"$folder_awk"
    "$build/vt4bundle" create "$base/source-$1" "$data/parts" >/dev/null
    rm -rf "$base/source-$1"
    touch "$data/made"
}
make_bundle "$small"
make_bundle "$large"

work=$(mktemp -d "$base/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# One round at one size: install, status, uninstall of the same folder.
run_size() {
    n=$1
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    cat "$base/bundle-$n"/parts/* "$program" >/dev/null
    timed "install-$n" "$program" install --yes --hd-textures --bundles "$base/bundle-$n/parts" "$work/game"
    count=$(find "$work/game/vt4patch-hd-textures" "$work/game/vt4patch-hd-normals" -type f | wc -l)
    [ "$count" -eq "$n" ] || { echo "the install wrote $count texture files, not $n" >&2; exit 1; }
    timed "status-$n" "$program" status "$work/game"
    timed "uninstall-$n" "$program" uninstall --yes "$work/game"
    [ ! -e "$work/game/vt4patch-hd-textures" ] && [ ! -e "$work/game/vt4patch-hd-normals" ] ||
        { echo "the uninstall left texture folders" >&2; exit 1; }
    rm -rf "$work/game"
}

round=0
while [ "$round" -lt "$rounds" ]; do
    run_size "$small"
    run_size "$large"
    round=$((round + 1))
done

echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(($(date +%s) - began)) s in all"
for step in install status uninstall; do
    paste -d' ' "$work/$step-$small.times" "$work/$step-$large.times" |
        awk -v step="$step" -v small="$small" -v large="$large" "$median_awk"'
        {
            n++; a[n] = $1 / 1e9; b[n] = $3 / 1e9
            if ($2 > amem) amem = $2; if ($4 > bmem) bmem = $4
        }
        END {
            ta = median(a, n); tb = median(b, n)
            pa = ta / small * 1000; pb = tb / large * 1000
            printf "%-9s %7d files: %8.3f s, %.4f s per 1,000 files, peak %d KiB\n", step, small, ta, pa, amem
            printf "%-9s %7d files: %8.3f s, %.4f s per 1,000 files, peak %d KiB\n", step, large, tb, pb, bmem
            printf "%-9s ratio %d/%d: time per 1,000 files %.2f, peak memory %.2f (goal: both at most 1.2)\n",
                step, large, small, pb / pa, bmem / amem
        }'
done

# ---- Recovery of an install killed at 80% -------------------------------------------
# The larger size's install is killed (SIGKILL) once its journal notes 80% of
# the texture files; the next run (vt4patch uninstall --yes, which undoes the
# interrupted run first) is measured. Printed: its peak memory against the
# peak of a whole install of the same size (above), and its time per undone
# change against the uninstall's time per file. Goals: at most 1.5 for both.
recovery_round() {
    n=$large
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    cat "$base/bundle-$n"/parts/* "$program" >/dev/null
    journal="$work/game/vt4patch-journal.txt"
    "$program" install --yes --hd-textures --bundles "$base/bundle-$n/parts" "$work/game" >/dev/null 2>&1 &
    pid=$!
    noted=0
    while [ "$noted" -lt $((n * 8 / 10)) ]; do
        kill -0 "$pid" 2>/dev/null || { echo "the install ended before 80% of its files were noted" >&2; exit 1; }
        sleep 0.05
        noted=$(grep -c '^new	vt4patch-hd-' "$journal" 2>/dev/null || :)
        noted=${noted:-0}
    done
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || :
    lines=$(wc -l <"$journal")
    start=$(now)
    "$gnutime" -f %M -o "$work/mem" "$program" uninstall --yes "$work/game" >"$work/recovery.out" 2>&1 || :
    elapsed=$(($(now) - start))
    undone=$(sed -n 's/^Undid an interrupted run: \([0-9]*\) change(s) reverted$/\1/p' "$work/recovery.out")
    [ -n "$undone" ] && [ "$undone" -gt 0 ] || { echo "no interrupted run was undone:" >&2; cat "$work/recovery.out" >&2; exit 1; }
    [ ! -e "$journal" ] || { echo "the recovery left its journal" >&2; exit 1; }
    echo "$elapsed $(tail -n 1 "$work/mem") $undone $lines" >>"$work/recovery-$n.times"
    rm -rf "$work/game"
}

round=0
while [ "$round" -lt "$rounds" ]; do
    recovery_round
    round=$((round + 1))
done
echo "load average after the recovery rounds: $(cut -d' ' -f1-3 /proc/loadavg)"
paste -d' ' "$work/recovery-$large.times" "$work/install-$large.times" "$work/uninstall-$large.times" |
    awk -v large="$large" "$median_awk"'
    {
        n++; r[n] = $1 / 1e9 / $3; u[n] = $7 / 1e9 / large
        if ($2 > rmem) rmem = $2; if ($6 > imem) imem = $6
        undone = $3; lines = $4
    }
    END {
        tr = median(r, n); tu = median(u, n)
        printf "recovery  %7d files, killed at 80%% (%d journal lines): %d changes undone, %.1f us each, peak %d KiB\n",
            large, lines, undone, tr * 1e6, rmem
        printf "recovery  against the install (peak %d KiB) and the uninstall (%.1f us a file): peak memory %.2f, time per change %.2f (goal: both at most 1.5)\n",
            imem, tu * 1e6, rmem / imem, tr / tu
    }'

# ---- An update ----
# An update onto a second bundle of the larger size: the same names, each
# file's bytes different, so that every installed file is set aside for its
# new one and deleted after the commit. Each round installs the first bundle
# on a fresh sample game folder (timed as the first install it is measured
# against), then the second over it; the goal is at most 1.3 times the first
# install's time and at most 1.2 times its peak memory, pinned to two cores
# (taskset -c 0,1 bench/scale_bench.sh). The second bundle is made once and
# kept in the work folder, like the first.
make_update_bundle() {
    data="$base/bundle-update-$1"
    [ -f "$data/made" ] && return
    rm -rf "$data" "$base/source-update-$1"
    mkdir -p "$data"
    awk -v n="$1" -v root="$base/source-update-$1" 'BEGIN {
        for (i = 0; i < n; i += 10) { print folder(root, i); print folder(root, i + 1) }
    }
    '"$folder_awk" | xargs mkdir -p
    awk -v n="$1" -v root="$base/source-update-$1" 'BEGIN {
        for (i = 0; i < n; i++) {
            file = sprintf("%s/t%06d.dds", folder(root, i - i % 10 + i % 2), i)
            # The sizes of the first bundle, another pattern.
            text = sprintf("update %06d\n", i)
            row = ""
            for (c = 0; c < 63; c++) row = row sprintf("%c", 33 + (i * 11 + c * (i % 17 + 2)) % 90)
            while (length(text) + 64 <= 4096) text = text row "\n"
            while (length(text) < 4096) text = text "."
            printf "%s", text > file
            close(file)
        }
    }
    '"$folder_awk"
    "$build/vt4bundle" create "$base/source-update-$1" "$data/parts" >/dev/null
    rm -rf "$base/source-update-$1"
    touch "$data/made"
}
make_update_bundle "$large"

echo "update: load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
round=0
while [ "$round" -lt "$rounds" ]; do
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    cat "$base/bundle-$large"/parts/* "$base/bundle-update-$large"/parts/* "$program" >/dev/null
    timed "first-$large" "$program" install --yes --hd-textures --bundles "$base/bundle-$large/parts" "$work/game"
    timed "update-$large" "$program" install --yes --hd-textures --bundles "$base/bundle-update-$large/parts" \
        "$work/game"
    count=$(find "$work/game/vt4patch-hd-textures" "$work/game/vt4patch-hd-normals" -type f | wc -l)
    [ "$count" -eq "$large" ] || { echo "the update left $count texture files, not $large" >&2; exit 1; }
    head -c 14 "$work/game/vt4patch-hd-textures/set000/tile00000/t000000.dds" | grep -q '^update 000000$' ||
        { echo "the update did not write the second bundle's files" >&2; exit 1; }
    [ ! -e "$work/game/vt4patch-journal.txt" ] || { echo "the update left its journal" >&2; exit 1; }
    rm -rf "$work/game"
    round=$((round + 1))
done
echo "update: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
paste -d' ' "$work/first-$large.times" "$work/update-$large.times" |
    awk -v large="$large" "$median_awk"'
    {
        n++; a[n] = $1 / 1e9; b[n] = $3 / 1e9
        if ($2 > amem) amem = $2; if ($4 > bmem) bmem = $4
    }
    END {
        ta = median(a, n); tb = median(b, n)
        printf "first install %7d files: %8.3f s, peak %d KiB\n", large, ta, amem
        printf "update        %7d files: %8.3f s, peak %d KiB\n", large, tb, bmem
        printf "update ratio to the first install: time %.2f (goal: at most 1.3), peak memory %.2f (goal: at most 1.2)\n",
            tb / ta, bmem / amem
    }'
