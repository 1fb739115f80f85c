#!/bin/sh
# A first install with the movies on a fresh full-size sample game folder,
# against the same work done by standard tools: sha256sum of the core files
# plus cp of the 21 movie files (278,976,750 bytes). Whole process, best of
# several runs each; prints the ratio of times (ours / tools, lower is better;
# the goal is at most 1.2). The install flushes every file it writes to the
# disk before it counts as written; cp does not, so the ratio against cp
# followed by sync of the copies is printed as well.
#   bench/install_bench.sh [runs, default 5]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build/native-full
if [ ! -x "$build/vt4patch" ]; then
    cmake --preset native-full >/dev/null
    cmake --build --preset native-full -j2 --target vt4patch vt4sample >/dev/null
fi
payload="$build/sample-payload"
work=$(mktemp -d -t vt4bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# The same work with standard tools on a fresh sample folder; with "sync"
# the copies are flushed to the disk too, as the install does for every file
# it writes. Prints the time in nanoseconds.
reference() {
    rm -rf "$work/ref"
    "$build/vt4sample" game "$work/ref" >/dev/null
    mkdir -p "$work/ref/vt4patch-hd"
    sync
    start=$(now)
    (cd "$work/ref" && find . -type f ! -name options.ini ! -name imagehlp.dll -exec sha256sum {} + >/dev/null)
    cp "$payload"/movies/* "$work/ref/vt4patch-hd/"
    if [ "$1" = sync ]; then sync "$work/ref/vt4patch-hd"/* "$work/ref/vt4patch-hd"; fi
    echo $(( $(now) - start ))
}

# keeps the smaller of the best so far ($1, may be empty) and a new time ($2)
least() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

best_ours="" best_ref="" best_sync=""
i=0
while [ "$i" -lt "$runs" ]; do
    rm -rf "$work/game"
    "$build/vt4sample" game "$work/game" >/dev/null
    sync
    start=$(now)
    "$build/vt4patch" install --yes --hd-movies "$work/game" >/dev/null
    best_ours=$(least "$best_ours" $(( $(now) - start )))
    [ "$(ls "$work/game/vt4patch-hd" | wc -l)" -eq 21 ] || { echo "the install did not write 21 movies" >&2; exit 1; }

    best_ref=$(least "$best_ref" "$(reference plain)")
    best_sync=$(least "$best_sync" "$(reference sync)")
    i=$((i + 1))
done
awk -v a="$best_ours" -v b="$best_ref" -v c="$best_sync" 'BEGIN {
    printf "vt4patch install --hd-movies: %.3f s (best of runs)\n", a / 1e9
    printf "sha256sum + cp:               %.3f s (best of runs)\n", b / 1e9
    printf "sha256sum + cp + sync:        %.3f s (best of runs)\n", c / 1e9
    printf "time ratio (ours / sha256sum + cp): %.3f (goal <= 1.2)\n", a / b
    printf "time ratio (ours / sha256sum + cp + sync, the same durability): %.3f\n", a / c
}'
