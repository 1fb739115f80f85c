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
# hardware threads: at most 0.6), the ratio against the single-thread
# decode time divided by the number of decoder threads the install ran (the
# bound N busy decoder threads could reach on N cores; 1.0 would be that
# bound): the installer's rule, the CPUs it may run on at most 8, checked
# against the threads counted in /proc while it runs), and the
# peak resident memory of each side (GNU time) with the installer's memory
# bound: the queue's bytes + threads x 64 MiB (one block per decoder) + 32 MiB.
#
#   bench/texture_bench.sh [rounds, default 5] [work folder on a disk]
#
# The work folder defaults to build/native/bench-textures and needs about
# 5 GB. Set VT4_BENCH_FILES and VT4_BENCH_MIB for another size.
# Pin it with taskset (taskset -c 0,1 bench/texture_bench.sh) to measure on
# fewer cores: the installer, the bundle and the WIM follow the CPUs allowed.
#
# VT4_BENCH_FRESH_EXT4=1 writes every timed run into an ext4 file system of
# its own, with a journal, as players' disks are: an image file in the work
# folder, made with mkfs.ext4, mounted through a loop device and removed after
# the run (not timed), so that no run pays for the files another one deleted
# (ext4 searching for free inodes). It needs root and loop devices.
#
# Measured on a shared 15-core machine under the load of other builds (load
# average 10 to 17), VT4_BENCH_FRESH_EXT4=1, 5 rounds, as the bench prints it:
#   taskset -c 0,1: load average at start: 10.42 16.78 16.87
#     medians: vt4patch install --hd-textures 5.598 s, wimlib-imagex apply 12.017 s, single-thread decode (wimlib-imagex verify) 11.083 s
#     2-core bound: the single-thread decode time / 2 decoder threads, 5.541 s; install / bound 1.010
#     peak resident memory (largest of the rounds): vt4patch install 31452 KiB (30.7 MiB), wimlib-imagex apply 9052 KiB (8.8 MiB), apply + sync 8944 KiB (8.7 MiB), wimlib-imagex verify 8908 KiB (8.7 MiB)
#   taskset -c 0-3: load average at start: 13.45 14.55 15.91
#     medians: vt4patch install --hd-textures 3.176 s, wimlib-imagex apply 12.435 s, single-thread decode (wimlib-imagex verify) 11.596 s
#     4-core bound: the single-thread decode time / 4 decoder threads, 2.899 s; install / bound 1.095
#     peak resident memory (largest of the rounds): vt4patch install 35308 KiB (34.5 MiB), wimlib-imagex apply 9112 KiB (8.9 MiB), apply + sync 9100 KiB (8.9 MiB), wimlib-imagex verify 8952 KiB (8.7 MiB)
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
fresh=${VT4_BENCH_FRESH_EXT4:-}
if [ -n "$fresh" ]; then
    command -v mkfs.ext4 >/dev/null || { echo "VT4_BENCH_FRESH_EXT4: mkfs.ext4 (package e2fsprogs) is needed" >&2; exit 2; }
    probe="$base/probe.ext4"
    mkdir -p "$probe.mnt"
    if ! { truncate -s 64M "$probe" && mkfs.ext4 -q -F "$probe" && mount -o loop "$probe" "$probe.mnt"; } 2>/dev/null; then
        rm -rf "$probe" "$probe.mnt"
        echo "VT4_BENCH_FRESH_EXT4: this machine does not let the bench mount a loop file (it needs root and" \
            "loop devices); run without it, on the work folder's own file system" >&2
        exit 2
    fi
    umount "$probe.mnt"
    rm -rf "$probe" "$probe.mnt"
    echo "each timed run writes into a fresh ext4 file system with a journal (a loop-mounted image in the work folder)"
fi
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
# out: where the run being timed writes (a fresh file system's mount point
# with VT4_BENCH_FRESH_EXT4, else the run's folder).
out=$work
watcher=
cleanup() {
    [ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
    [ "$out" = "$work" ] || { umount "$out" 2>/dev/null; rm -rf "$out" "$out.ext4"; }
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# fresh_fs: with VT4_BENCH_FRESH_EXT4, a new ext4 file system with a journal
# at $out, with room for the files, the sample game and the free space the
# installer asks for beyond them; otherwise nothing.
# The inode tables and the journal are written by mkfs.ext4, so that no
# background initialisation runs during the timed run.
fresh_fs() {
    [ -n "$fresh" ] || return 0
    out="$work/fs"
    mkdir -p "$out"
    truncate -s $((source_bytes / 1048576 * 2 + 1024))M "$out.ext4"
    mkfs.ext4 -q -F -O has_journal -E lazy_itable_init=0,lazy_journal_init=0 "$out.ext4"
    mount -o loop "$out.ext4" "$out"
}
drop_fs() {
    [ "$out" != "$work" ] || return 0
    umount "$out"
    rm -rf "$out" "$out.ext4"
    out=$work
}

# watch_threads: while the install runs (its process id in $work/install.pid),
# the most threads it had at once, into $work/threads.
watch_threads() {
    peak=0
    while [ -d "$work" ] && [ ! -e "$work/install.done" ]; do
        pid=$(cat "$work/install.pid" 2>/dev/null) || pid=
        if [ -n "$pid" ]; then
            n=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || n=
            [ -n "$n" ] && [ "$n" -gt "$peak" ] && peak=$n
        fi
        sleep 0.05
    done
    echo "$peak" >>"$work/threads"
}

prepare() {
    cat "$data"/bundle/*.vt4tex "$data/textures.wim" "$program" >/dev/null
    sync
}

run_install() {
    fresh_fs
    rm -rf "$out/game" "$work/install.pid" "$work/install.done"
    "$build/vt4sample" game "$out/game" >/dev/null
    prepare
    watch_threads &
    watcher=$!
    # The shell hands its process id on to the installer it becomes.
    timed install sh -c 'echo $$ >"$0" && exec "$@"' "$work/install.pid" \
        "$program" install --yes --hd-textures --bundles "$data/bundle" "$out/game"
    touch "$work/install.done"
    wait "$watcher"
    watcher=
    count=$(find "$out/game/vt4patch-hd-textures" "$out/game/vt4patch-hd-normals" -type f | wc -l)
    [ "$count" -eq "$files" ] || { echo "the install wrote $count texture files, not $files" >&2; exit 1; }
    rm -rf "$out/game"
    drop_fs
}

run_wim() {
    fresh_fs
    rm -rf "$out/wim"
    prepare
    timed wimapply wimlib-imagex apply "$data/textures.wim" 1 "$out/wim"
    count=$(find "$out/wim" -type f | wc -l)
    [ "$count" -eq "$files" ] || { echo "wimlib-imagex applied $count files, not $files" >&2; exit 1; }
    rm -rf "$out/wim"
    drop_fs
}

# The same apply followed by a sync of the file system: the install makes
# every file durable before it ends, apply leaves that to the kernel.
run_wim_synced() {
    fresh_fs
    rm -rf "$out/wim"
    prepare
    timed wimsynced sh -c 'wimlib-imagex apply "$1" 1 "$2" && sync -f "$2"' sh "$data/textures.wim" "$out/wim"
    rm -rf "$out/wim"
    drop_fs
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
paste -d' ' "$work/install.times" "$work/wimapply.times" "$work/wimverify.times" "$work/wimsynced.times" \
    "$work/threads" |
    awk -v rule="$installer_threads" -v queue="$queue_mib" "$median_awk"'
    {
        n++; ours[n] = $1 / 1e9; ref[n] = $3 / 1e9; dec[n] = $5 / 1e9; synced[n] = $7 / 1e9; r[n] = ours[n] / ref[n]
        if ($2 > mem) mem = $2; if ($4 > rmem) rmem = $4; if ($6 > vmem) vmem = $6; if ($8 > smem) smem = $8
        if ($9 > seen) seen = $9
        printf "round %d: vt4patch install %.3f s (%d threads at most, %d KiB), wimlib-imagex apply %.3f s (%d KiB), apply + sync %.3f s (%d KiB), wimlib-imagex verify %.3f s (%d KiB)\n",
            n, ours[n], $9, $2, ref[n], $4, synced[n], $8, dec[n], $6
    }
    END {
        printf "medians: vt4patch install --hd-textures %.3f s, wimlib-imagex apply %.3f s, single-thread decode (wimlib-imagex verify) %.3f s\n",
            median(ours, n), median(ref, n), median(dec, n)
        printf "time ratio (vt4patch / wimlib-imagex apply): %.3f (median of rounds), %.3f (ratio of medians); goal <= 0.6 on two hardware threads\n",
            median(r, n), median(ours, n) / median(ref, n)
        printf "against apply + sync of the file system (durable, as the install): %.3f (ratio of medians, apply + sync %.3f s)\n",
            median(ours, n) / median(synced, n), median(synced, n)
        # The install runs its main thread and, for each decoder, the
        # decoder and the thread that flushes its files.
        threads = rule
        printf "decoder threads: %d (the CPUs the install may run on, at most 8); threads seen at once: %d, ", threads, seen
        if (seen == 1 + 2 * threads) printf "as %d decoders with their flushers and the main thread make\n", threads
        else printf "not 1 + 2 x %d: the bound below may not be for the threads the install ran\n", threads
        printf "%d-core bound: the single-thread decode time / %d decoder threads, %.3f s; install / bound %.3f\n",
            threads, threads, median(dec, n) / threads, median(ours, n) / (median(dec, n) / threads)
        bound = (queue + threads * 64 + 32) * 1024
        printf "peak resident memory (largest of the rounds): vt4patch install %d KiB (%.1f MiB), wimlib-imagex apply %d KiB (%.1f MiB), apply + sync %d KiB (%.1f MiB), wimlib-imagex verify %d KiB (%.1f MiB)\n",
            mem, mem / 1024, rmem, rmem / 1024, smem, smem / 1024, vmem, vmem / 1024
        printf "memory bound of the installer: %d MiB queue + %d x 64 MiB + 32 MiB = %d KiB (%.1f MiB)\n",
            queue, threads, bound, bound / 1024
    }'
