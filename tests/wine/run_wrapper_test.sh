#!/bin/sh
# The Wine wrapper with a program that starts a child which lives on, and
# ends at once: read through pipes, the wrapper returns soon after the
# program ends, with its status and its output, and the child is gone. And
# with a program that waits for its input: what it printed before reaches the
# caller while it waits.
#   run_wrapper_test.sh <wine-run.sh> <prefix folder> <vt4spawner.exe> <work folder>
# WINEARCH names the prefix's architecture, as for wine-run.sh. Exits with 77
# (skipped) where this machine cannot run Wine for it.
set -u
run=$1 prefix=$2 spawner=$3 work=$4
passed=0 failed=0

"$run" "$prefix" || exit 77
rm -rf "$work"
mkdir -p "$work"

# The child runs for about a minute; the wrapper must be back well before.
child='C:\windows\system32\ping.exe -n 60 127.0.0.1'
limit_ms=20000

now_ms() { echo $(($(date +%s%N) / 1000000)); }
fail() {
    echo "FAIL $1"
    for f in "$work/$2".out "$work/$2".err; do sed -n "1,8s/^/  $(basename "$f"): /p" "$f"; done
    failed=$((failed + 1))
}
# children: the ping.exe processes of the prefix that are still running.
children() {
    for comm in /proc/[0-9]*/comm; do
        [ "$(cat "$comm" 2>/dev/null)" = ping.exe ] || continue
        dir=${comm%/comm}
        { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "${dir#/proc/}"
    done
}

# through_pipes <command...>: runs the command with its standard output and
# error each into a pipe, into $work/$name.out and .err, its status into
# .status; returns once every writer of both pipes has closed them.
through_pipes() {
    { { "$@" 3>&-; echo $? >"$work/$name.status"; } 2>&1 1>&3 3>&- | tr -d '\r' >"$work/$name.err"; } 3>&1 |
        tr -d '\r' >"$work/$name.out"
}

# <name> <exit status> <standard input: a line fed through a pipe, or - for
# none: the caller's is then a character device that never ends (/dev/zero),
# for which the program reads /dev/null> <child: yes|no>
while read -r name status input spawn; do
    [ -n "$name" ] || continue
    set -- "$spawner" "$status"
    [ "$spawn" = yes ] && set -- "$@" $child
    start=$(now_ms)
    if [ "$input" = - ]; then
        through_pipes "$run" "$prefix" "$@" </dev/zero
    else
        printf '%s\n' "$input" | through_pipes "$run" "$prefix" "$@"
    fi
    elapsed=$(($(now_ms) - start))
    echo "$name: ${elapsed} ms"

    [ "$elapsed" -lt "$limit_ms" ] && passed=$((passed + 1)) ||
        fail "$name: the wrapper took $elapsed ms (limit $limit_ms ms)" "$name"
    got=$(cat "$work/$name.status")
    [ "$got" = "$status" ] && passed=$((passed + 1)) || fail "$name: exit status $got, expected $status" "$name"
    [ "$input" = - ] && read_text= || read_text=$input
    grep -qxF "vt4spawner: read \"$read_text\", exiting with $status" "$work/$name.out" &&
        passed=$((passed + 1)) || fail "$name: not the program's line on standard output" "$name"
    [ "$spawn" = yes ] && line="vt4spawner: the child runs on" || line="vt4spawner: no child"
    grep -qxF "$line" "$work/$name.err" && passed=$((passed + 1)) ||
        fail "$name: not the program's line on standard error" "$name"
    left=$(children)
    [ -z "$left" ] && passed=$((passed + 1)) || fail "$name: the child is still running (pid $left)" "$name"
done <<'CASES'
leftover 5 - yes
fed      0 yes no
fed-left 3 n yes
CASES

# The program prints a line and waits for its input, which comes only once
# that line has come through the pipe; until then the program cannot end.
name=watched
mkfifo "$work/$name.in"
start=$(now_ms)
{ "$run" "$prefix" "$spawner" 4 <"$work/$name.in"; echo $? >"$work/$name.status"; } 2>"$work/$name.err" |
    cat >"$work/$name.out" &
wrapper=$!
exec 5>"$work/$name.in"
until grep -qF "vt4spawner: waiting for input" "$work/$name.out" || [ $(($(now_ms) - start)) -ge "$limit_ms" ]; do
    sleep 0.05
done
seen=$(($(now_ms) - start))
echo "$name: the waiting line came through after ${seen} ms"
if grep -qF "vt4spawner: waiting for input" "$work/$name.out" && [ ! -e "$work/$name.status" ]; then
    passed=$((passed + 1))
else
    fail "$name: the line printed before the wait did not reach the caller while the program waited" "$name"
fi
echo watched >&5
exec 5>&-
wait "$wrapper"
[ "$(cat "$work/$name.status" 2>/dev/null)" = 4 ] && passed=$((passed + 1)) ||
    fail "$name: exit status $(cat "$work/$name.status" 2>/dev/null), expected 4" "$name"
tr -d '\r' <"$work/$name.out" >"$work/$name.lines"
[ "$(grep '^vt4spawner:' "$work/$name.lines")" = "vt4spawner: waiting for input
vt4spawner: read \"watched\", exiting with 4" ] && passed=$((passed + 1)) ||
    fail "$name: the program's lines are not all there in their order" "$name"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
