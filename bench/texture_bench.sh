#!/bin/sh
# Installing the upscaled textures against the reference LZMS extractor:
#   vt4patch install --yes --hd-textures on a fresh sample game folder, with a
#   bundle made by vt4bundle, against
#   wimlib-imagex apply of a WIM made from the same files with LZMS
#   compression (wimlib-imagex capture --compress=LZMS).
# The files: at least 1 GiB in at least 4,000 files of texture-like data
# (about 2:1 under LZMS, some of it stored, some repeated), made once by
# vt4bench_texture_data and kept with the bundle and the WIM in the work
# folder for later runs. Both bundle and WIM are made on the same number of
# threads as the installer's decoders (the CPUs it may run on, at most 8);
# wimlib-imagex apply has no thread setting of its own.
# Paired runs: each round runs both, in alternating order, each into a fresh
# folder, and times `wimlib-imagex verify` of the same WIM, which decodes every
# resource on one thread and writes nothing: the single-thread decode time,
# and `wimlib-imagex apply` followed by `sync -f` of the work folder's file
# system, which makes the applied files durable as the install makes its own
# (apply alone leaves them to the kernel's writeback, after it has ended).
# Making the folders and warming the page cache are not timed. Prints the
# medians, the ratio against wimlib-imagex apply (goal on a machine of two
# hardware threads: at most 0.6), the ratio against half the single-thread
# decode time (the bound two busy decoder threads could reach; 1.0 would be
# that bound), and the peak resident memory of each (GNU time) with the
# installer's memory bound: the queue's bytes + threads x 64 MiB (one block
# per decoder) + 32 MiB.
#
#   bench/texture_bench.sh [rounds, default 5] [work folder on a disk]
#
# The work folder defaults to build/native/bench-textures and needs about
# 5 GB. Set VT4_BENCH_FILES and VT4_BENCH_MIB for another size.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
rounds=${1:-5}
[ "$rounds" -ge 1 ] 2>/dev/null || { echo "rounds: a number of at least 1" >&2; exit 64; }
build=build/native
base=${2:-$build/bench-textures}
files=${VT4_BENCH_FILES:-4096}
mib=${VT4_BENCH_MIB:-1100}
command -v wimlib-imagex >/dev/null || { echo "wimlib-imagex (package wimtools) is needed" >&2; exit 2; }
if [ ! -x "$build/vt4patch" ] || [ ! -x "$build/vt4bundle" ] || [ ! -x "$build/vt4sample" ] ||
    [ ! -x "$build/bench/vt4bench_texture_data" ]; then
    cmake --preset native >/dev/null
    cmake --build --preset native -j2 --target vt4patch vt4bundle vt4sample vt4bench_texture_data >/dev/null
fi
program=$(readlink -f "$build/vt4patch")
threads=$(nproc)
[ "$threads" -le 8 ] || threads=8

mkdir -p "$base"
base=$(readlink -f "$base")
fstype=$(df -PT "$base" | awk 'NR == 2 { print $2 }')
# An ext4 without a journal makes each flush of a new file write its inode and
# folder itself, and has no commits that several flushes could share.
journal=
if [ "$fstype" = ext4 ]; then
    device=$(basename "$(df -P "$base" | awk 'NR == 2 { print $1 }')")
    if ls /proc/fs/jbd2 2>/dev/null | grep -q "^$device-"; then journal=", with a journal"; else journal=", without a journal"; fi
fi
echo "work folder: $base ($fstype$journal)"
# The installer counts the CPUs this process may run on (taskset, a
# container's cpuset), as nproc does, at most 8.
installer_threads=$threads
echo "machine: $(nproc) hardware threads to run on, $threads threads for the bundle and the WIM," \
    "$installer_threads decoder threads in the installer, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# The files, the bundle and the WIM, made once for these arguments.
data="$base/data-$files-$mib"
if [ ! -f "$data/made" ]; then
    rm -rf "$data"
    mkdir -p "$data"
    "$build/bench/vt4bench_texture_data" "$data/source" "$files" "$mib"
    "$build/vt4bundle" create "$data/source" "$data/bundle" --part-size 512 --threads "$threads"
    "$build/vt4bundle" verify "$data/bundle" >/dev/null
    wimlib-imagex capture "$data/source" "$data/textures.wim" --compress=LZMS --threads="$threads" >/dev/null
    touch "$data/made"
fi
bundle_bytes=$(cat "$data"/bundle/*.vt4tex | wc -c)
wim_bytes=$(wc -c <"$data/textures.wim")
source_bytes=$(find "$data/source" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }')
largest=$(find "$data/source" -type f -printf '%s\n' | sort -n | tail -n 1)
echo "files: $files, $source_bytes bytes; bundle $bundle_bytes bytes in $(ls "$data/bundle" | wc -l) part(s); WIM $wim_bytes bytes"

work=$(mktemp -d "$base/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

prepare() {
    cat "$data"/bundle/*.vt4tex "$data/textures.wim" "$program" >/dev/null
    sync
}

run_install() {
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    prepare
    timed install "$program" install --yes --hd-textures --bundles "$data/bundle" "$work/game"
    count=$(find "$work/game/vt4patch-hd-textures" "$work/game/vt4patch-hd-normals" -type f | wc -l)
    [ "$count" -eq "$files" ] || { echo "the install wrote $count texture files, not $files" >&2; exit 1; }
    rm -rf "$work/game"
}

run_wim() {
    rm -rf "$work/wim"
    prepare
    timed wimapply wimlib-imagex apply "$data/textures.wim" 1 "$work/wim"
    count=$(find "$work/wim" -type f | wc -l)
    [ "$count" -eq "$files" ] || { echo "wimlib-imagex applied $count files, not $files" >&2; exit 1; }
    rm -rf "$work/wim"
}

# The same apply followed by a sync of the file system: the install makes
# every file durable before it ends, apply leaves that to the kernel.
run_wim_synced() {
    rm -rf "$work/wim"
    prepare
    timed wimsynced sh -c 'wimlib-imagex apply "$1" 1 "$2" && sync -f "$2"' sh "$data/textures.wim" "$work/wim"
    rm -rf "$work/wim"
}

run_verify() {
    prepare
    # Its note that the WIM holds no integrity table says nothing about the run.
    timed wimverify wimlib-imagex verify "$data/textures.wim" 2>/dev/null
}

round=0
while [ "$round" -lt "$rounds" ]; do
    if [ $((round % 2)) -eq 0 ]; then run_install; run_wim; else run_wim; run_install; fi
    run_wim_synced
    run_verify
    round=$((round + 1))
done

echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
# The queue's byte bound of the 64-bit native build (media/texture_extract.h).
queue_mib=512
paste -d' ' "$work/install.times" "$work/wimapply.times" "$work/wimverify.times" "$work/wimsynced.times" |
    awk -v threads="$threads" -v queue="$queue_mib" "$median_awk"'
    {
        n++; ours[n] = $1 / 1e9; ref[n] = $3 / 1e9; dec[n] = $5 / 1e9; synced[n] = $7 / 1e9; r[n] = ours[n] / ref[n]
        if ($2 > mem) mem = $2; if ($4 > rmem) rmem = $4
        printf "round %d: vt4patch install %.3f s, wimlib-imagex apply %.3f s, apply + sync %.3f s, wimlib-imagex verify %.3f s\n",
            n, ours[n], ref[n], synced[n], dec[n]
    }
    END {
        printf "medians: vt4patch install --hd-textures %.3f s, wimlib-imagex apply %.3f s, single-thread decode (wimlib-imagex verify) %.3f s\n",
            median(ours, n), median(ref, n), median(dec, n)
        printf "time ratio (vt4patch / wimlib-imagex apply): %.3f (median of rounds), %.3f (ratio of medians); goal <= 0.6 on two hardware threads\n",
            median(r, n), median(ours, n) / median(ref, n)
        printf "against apply + sync of the file system (durable, as the install): %.3f (ratio of medians, apply + sync %.3f s)\n",
            median(ours, n) / median(synced, n), median(synced, n)
        printf "two-core bound: half the single-thread decode time, %.3f s; install / bound %.3f\n",
            median(dec, n) / 2, median(ours, n) / (median(dec, n) / 2)
        bound = (queue + threads * 64 + 32) * 1024
        printf "peak resident memory: vt4patch %d KiB (%.1f MiB), wimlib-imagex %d KiB (%.1f MiB)\n",
            mem, mem / 1024, rmem, rmem / 1024
        printf "memory bound of the installer: %d MiB queue + %d x 64 MiB + 32 MiB = %d KiB (%.1f MiB)\n",
            queue, threads, bound, bound / 1024
    }'
