# What the benchmarks share; sourced, not run, from the top of the tree.
# `timed` writes below $work, the run's scratch folder.
#
#   timed NAME COMMAND...   runs COMMAND once, its output dropped, and appends
#                           "<nanoseconds> <peak resident KiB>" to
#                           $work/NAME.times; the peak comes from the kernel's
#                           accounting, read by GNU time.
#   $median_awk             an awk function median(array, n) to put in front of
#                           an awk program: awk "$median_awk"'{ ... }'

gnutime=/usr/bin/time
[ -x "$gnutime" ] || { echo "GNU time ($gnutime, package time) is needed for the memory figures" >&2; exit 2; }

now() { date +%s%N; }

timed() {
    name=$1
    shift
    start=$(now)
    "$gnutime" -f %M -o "$work/mem" "$@" >/dev/null
    elapsed=$(($(now) - start))
    echo "$elapsed $(tail -n 1 "$work/mem")" >>"$work/$name.times"
}

median_awk='
    function median(a, n,    i, j, t, b) {
        for (i = 1; i <= n; i++) b[i] = a[i]
        for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
        return n % 2 ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
    }
'
