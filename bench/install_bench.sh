#!/bin/sh
# A first install with the movies on a fresh full-size sample game folder,
# against the same work done by standard tools: sha256sum of the core files
# plus cp of the 21 movie files (278,976,750 bytes). Whole process, best of
# several runs each; prints the ratio of times (ours / tools, lower is better;
# the goal is at most 1.2).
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

best_ours="" best_ref=""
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
    i=$((i + 1))
done
awk -v a="$best_ours" -v b="$best_ref" 'BEGIN {
    printf "vt4patch install --hd-movies: %.3f s (best of runs)\n", a / 1e9
    printf "sha256sum + cp:               %.3f s (best of runs)\n", b / 1e9
    printf "time ratio (ours / tools): %.3f (goal <= 1.2)\n", a / b
}'
