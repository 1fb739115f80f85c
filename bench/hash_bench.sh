#!/bin/sh
# Streaming file digest against sha256sum on the same 256 MiB file, whole
# process, several runs each; prints the ratio of throughputs (ours / sha256sum,
# higher is better; the goal is at least 0.95).
#   bench/hash_bench.sh [build folder, default build/native] [runs, default 7]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/native}
runs=${2:-7}
tool="$build/bench/vt4bench_sha256"
[ -x "$tool" ] || { echo "build $tool first: cmake --build --preset native" >&2; exit 1; }

file=$(mktemp -t vt4bench.XXXXXX)
trap 'rm -f "$file"' EXIT
head -c 268435456 /dev/urandom >"$file"

# Both must agree before anything is timed.
ours=$("$tool" "$file" | cut -d' ' -f1)
theirs=$(sha256sum "$file" | cut -d' ' -f1)
[ "$ours" = "$theirs" ] || { echo "digests differ: $ours vs $theirs" >&2; exit 1; }

# best-of-N wall time in nanoseconds of a command
best() {
    best_ns=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ns=$((end - start))
        if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
        i=$((i + 1))
    done
    echo "$best_ns"
}

"$tool" "$file" >/dev/null   # warm the page cache
t_ours=$(best "$tool" "$file")
t_ref=$(best sha256sum "$file")
awk -v a="$t_ours" -v b="$t_ref" 'BEGIN {
    mib = 256
    printf "vt4patch digest: %.0f MiB/s (best of runs)\n", mib / (a / 1e9)
    printf "sha256sum:       %.0f MiB/s (best of runs)\n", mib / (b / 1e9)
    printf "throughput ratio (ours / sha256sum): %.3f (goal >= 0.95)\n", b / a
}'
