#!/bin/sh
# A first install with the movies on a fresh full-size sample game folder, on
# a disk, against
#   - the same work done by standard tools: sha256sum of the core files, cp of
#     the 21 movie files (278,976,750 bytes) and sync of the copies, since the
#     install flushes every file it writes before it counts as written;
#   - the bound: one dd with conv=fsync of the same bytes the install writes
#     (the movies and the two proxy DLLs) into one file.
# Paired runs: each round runs the three once, in an order that rotates from
# round to round, each on a fresh folder; making the folders, warming the
# page cache with the sources and sync before each run are not timed. Prints
# the medians, the ratios (the median of the rounds' ratios and the ratio of
# the medians) and the peak resident memory of each command from the kernel's
# accounting (GNU time's maximum resident set size). Then it runs the install
# on a memory file system (tmpfs), where the kernel cannot copy from the
# program file, for its peak memory only.
#
#   bench/install_bench.sh [rounds, default 7] [folder on a disk]
#
# The folder defaults to build/native-full/bench-work; a folder on tmpfs or
# ramfs is refused, since it would time memory copies, not a disk.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
rounds=${1:-7}
build=build/native-full
base=${2:-$build/bench-work}
if [ ! -x "$build/vt4patch" ] || [ ! -x "$build/vt4sample" ]; then
    cmake --preset native-full >/dev/null
    cmake --build --preset native-full -j2 --target vt4patch vt4sample >/dev/null
fi
payload=$(readlink -f "$build/sample-payload")
program=$(readlink -f "$build/vt4patch")

mkdir -p "$base"
work=$(mktemp -d "$(readlink -f "$base")/run.XXXXXX")
shm=""
cleanup() { rm -rf "$work"; [ -z "$shm" ] || rm -rf "$shm"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

fstype=$(df -PT "$work" | awk 'NR == 2 { print $2 }')
device=$(df -PT "$work" | awk 'NR == 2 { print $1 }')
case $fstype in
tmpfs | ramfs | devtmpfs)
    echo "$work is on $fstype, not on a disk: name a folder on a disk" >&2
    exit 2
    ;;
esac
echo "disk folder: $work"
echo "file system: $fstype on $device"
echo "machine: $(nproc) hardware threads, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# The bytes of the dd bound, made once (not timed).
cat "$payload"/movies/* "$payload/dinput.dll" "$payload/ddraw.dll" >"$work/dd-source"
bytes=$(wc -c <"$work/dd-source")

# Before each timed run: the sources in the page cache, as they are for the
# installer, whose program file has just been written or run; the disk idle.
prepare() {
    cat "$program" "$work/dd-source" "$payload"/movies/* >/dev/null
    sync
}

run_install() {
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    prepare
    timed install "$program" install --yes --hd-movies "$work/game"
    count=$(ls "$work/game/vt4patch-hd" | wc -l)
    [ "$count" -eq 21 ] || { echo "the install wrote $count movies, not 21" >&2; exit 1; }
    rm -rf "$work/game"
}

run_tools() {
    rm -rf "$work/ref"
    "$build/vt4sample" game "$work/ref" >/dev/null
    mkdir "$work/ref/vt4patch-hd"
    prepare
    timed tools sh -c 'cd "$1" &&
        find . -type f ! -name options.ini ! -name imagehlp.dll -exec sha256sum {} + >/dev/null &&
        cp "$2"/movies/* vt4patch-hd/ && sync vt4patch-hd/* vt4patch-hd' sh "$work/ref" "$payload"
    rm -rf "$work/ref"
}

run_dd() {
    rm -f "$work/dd-target"
    prepare
    timed dd dd if="$work/dd-source" of="$work/dd-target" bs=8M conv=fsync status=none
    rm -f "$work/dd-target"
}

round=0
while [ "$round" -lt "$rounds" ]; do
    case $((round % 3)) in
    0) run_install; run_tools; run_dd ;;
    1) run_tools; run_dd; run_install ;;
    2) run_dd; run_install; run_tools ;;
    esac
    round=$((round + 1))
done

load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# Peak memory on a memory file system, where copy_file_range from the program
# file fails with EXDEV (not timed against anything).
tmpfs_peak="n/a (no writable tmpfs at /dev/shm)"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -PT /dev/shm | awk 'NR == 2 { print $2 }')" = tmpfs ]; then
    shm=$(mktemp -d /dev/shm/vt4bench.XXXXXX)
    peak=0
    for i in 1 2 3; do
        "$build/vt4sample" game "$shm/game" >/dev/null
        "$gnutime" -f %M -o "$work/mem" "$program" install --yes --hd-movies "$shm/game" >/dev/null
        kib=$(tail -n 1 "$work/mem")
        [ "$kib" -le "$peak" ] || peak=$kib
        rm -rf "$shm/game"
    done
    tmpfs_peak="$peak KiB ($(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB), largest of 3 runs"
fi

echo "load average at the end: $load_end"
echo "rounds: $rounds; bytes of the dd bound: $bytes"
# One line per round with the three times, then the summary.
paste -d' ' "$work/install.times" "$work/tools.times" "$work/dd.times" | awk \
    -v fs="$fstype" -v tmpfs_peak="$tmpfs_peak" "$median_awk"'
    {
        n++; ours[n] = $1 / 1e9; tools[n] = $3 / 1e9; dd[n] = $5 / 1e9
        rt[n] = ours[n] / tools[n]; rd[n] = ours[n] / dd[n]
        if ($2 > mem) mem = $2; if ($4 > tmem) tmem = $4; if ($6 > dmem) dmem = $6
        printf "round %d: install %.3f s, sha256sum + cp + sync %.3f s, dd %.3f s\n", n, ours[n], tools[n], dd[n]
    }
    END {
        printf "medians on %s: install %.3f s, sha256sum + cp + sync %.3f s, dd conv=fsync %.3f s\n",
            fs, median(ours, n), median(tools, n), median(dd, n)
        printf "install / (sha256sum + cp + sync): %.3f (median of rounds), %.3f (ratio of medians); goal <= 0.9\n",
            median(rt, n), median(ours, n) / median(tools, n)
        printf "install / dd bound:                %.3f (median of rounds), %.3f (ratio of medians); goal <= 1.2\n",
            median(rd, n), median(ours, n) / median(dd, n)
        printf "peak resident memory on %s: install %d KiB (%.1f MiB), sha256sum + cp + sync %d KiB, dd %d KiB\n",
            fs, mem, mem / 1024, tmem, dmem
        printf "peak resident memory of the install on tmpfs: %s; goal <= 16 MiB\n", tmpfs_peak
    }'
