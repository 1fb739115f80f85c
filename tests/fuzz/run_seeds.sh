#!/bin/sh
# Runs one fuzz target over its committed seeds, then fuzzes it for a few
# seconds more; fails when the target reports a finding. New inputs go to a
# temporary folder, so the committed seeds stay as they are.
#   run_seeds.sh <fuzz target program> <seed folder> <dictionary> [seconds, default 5]
set -eu
target=$1 seeds=$2 dict=$3 seconds=${4:-5}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vt4fuzz-seeds.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -n "$(ls -A "$seeds")" ] || { echo "no seeds in $seeds" >&2; exit 1; }

# Every seed first, each once.
"$target" -runs=0 "$seeds"
# Then a little fuzzing from them.
"$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -malloc_limit_mb=2560 -dict="$dict" \
    -artifact_prefix="$work/" "$work" "$seeds"
