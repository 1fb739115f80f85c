#!/bin/sh
# Runs every fuzz target for the given time and prints, per target, the
# executions, the findings (crash, leak, timeout and out-of-memory inputs),
# the coverage reached and the inputs that ran slowly (more than 10 seconds).
#   bench/fuzz.sh [seconds per target, default 60] [target...]
# Build first: cmake --preset fuzz && cmake --build --preset fuzz -j2
# FUZZ_PARALLEL (default 1) targets run at once. New inputs gather in
# build/fuzz/corpus/<target> (the committed seeds are only read); findings
# land in build/fuzz/findings/<target>, the log in build/fuzz/logs/<target>.log.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"profile_reader install_record options_ini hook_config movie_list core_manifest bundle_header
bundle_entries lzms_buffer texture_list command_line run_journal user_reg overrides_note steam_libraries
app_manifest steam_shortcuts launcher_configs heroic_config"}
parallel=${FUZZ_PARALLEL:-1}
build=build/fuzz
[ -x "$build/tests/fuzz/vt4fuzz_command_line" ] || {
    echo "build the fuzz targets first: cmake --preset fuzz && cmake --build --preset fuzz -j2" >&2
    exit 1
}
# The targets write their files in a scratch folder of their own: keep it in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    t=$1
    mkdir -p "$build/corpus/$t" "$build/findings/$t" "$build/logs"
    # A finding ends a libFuzzer run; the time left goes to a new run, so that
    # one finding does not hide the next.
    end=$(($(date +%s) + seconds))
    : >"$build/logs/$t.log"
    while [ "$(date +%s)" -lt "$end" ]; do
        start=$(date +%s)
        left=$((end - start))
        nice -n 19 "$build/tests/fuzz/vt4fuzz_$t" -max_total_time="$left" -timeout=25 -rss_limit_mb=2560 \
            -malloc_limit_mb=2560 -print_final_stats=1 -dict="tests/fuzz/dict/$t.dict" \
            -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "tests/fuzz/corpus/$t" \
            >>"$build/logs/$t.log" 2>&1 || true
        # A seed that fails ends every run at once: once is enough.
        [ $(($(date +%s) - start)) -ge 2 ] || break
    done
    execs=$(grep 'stat::number_of_executed_units' "$build/logs/$t.log" | awk '{s += $2} END {print s + 0}')
    # Slow units are only reported: on a loaded machine any input can be slow.
    found=$(find "$build/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | wc -l)
    slow=$(find "$build/findings/$t" -type f -name 'slow-unit-*' | wc -l)
    cover=$(grep -E '^#[0-9]+.*cov:' "$build/logs/$t.log" | tail -1 | sed 's/.*cov: \([0-9]*\).*/\1/')
    printf '%-16s %12s executions  %3s findings  coverage %-6s %s slow units\n' "$t" "$execs" "$found" \
        "${cover:-?}" "$slow"
}

running=0
for t in $targets; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait
        running=0
    fi
done
wait
