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

best_ours="" best_ref="" best_sync=""
i=0
while [ "$i" -lt "$runs" ]; do
    rm -rf "$work/game" "$work/ref"
    "$build/vt4sample" game "$work/game" >/dev/null
    sync
    start=$(now)
    "$build/vt4patch" install --yes --hd-movies "$work/game" >/dev/null
    t=$(( $(now) - start ))
    [ -z "$best_ours" ] || [ "$t" -lt "$best_ours" ] && best_ours=$t
    [ "$(ls "$work/game/vt4patch-hd" | wc -l)" -eq 21 ] || { echo "the install did not write 21 movies" >&2; exit 1; }

    "$build/vt4sample" game "$work/ref" >/dev/null
    mkdir -p "$work/ref/vt4patch-hd"
    sync
    start=$(now)
    (cd "$work/ref" && find . -type f ! -name options.ini ! -name imagehlp.dll -exec sha256sum {} + >/dev/null)
    cp "$payload"/movies/* "$work/ref/vt4patch-hd/"
    t=$(( $(now) - start ))
    [ -z "$best_ref" ] || [ "$t" -lt "$best_ref" ] && best_ref=$t

    # The same with the copies flushed to the disk, as the install does for
    # every file it writes.
    rm -rf "$work/ref"
    "$build/vt4sample" game "$work/ref" >/dev/null
    mkdir -p "$work/ref/vt4patch-hd"
    sync
    start=$(now)
    (cd "$work/ref" && find . -type f ! -name options.ini ! -name imagehlp.dll -exec sha256sum {} + >/dev/null)
    cp "$payload"/movies/* "$work/ref/vt4patch-hd/"
    sync "$work/ref/vt4patch-hd"/* "$work/ref/vt4patch-hd"
    t=$(( $(now) - start ))
    [ -z "$best_sync" ] || [ "$t" -lt "$best_sync" ] && best_sync=$t
    i=$((i + 1))
done
awk -v a="$best_ours" -v b="$best_ref" -v c="$best_sync" 'BEGIN {
    printf "vt4patch install --hd-movies: %.3f s (best of runs)\n", a / 1e9
    printf "sha256sum + cp:               %.3f s (best of runs)\n", b / 1e9
    printf "sha256sum + cp + sync:        %.3f s (best of runs)\n", c / 1e9
    printf "time ratio (ours / sha256sum + cp): %.3f (goal <= 1.2)\n", a / b
    printf "time ratio (ours / sha256sum + cp + sync, the same durability): %.3f\n", a / c
}'
