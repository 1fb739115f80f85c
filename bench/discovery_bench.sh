#!/bin/sh
# How `vt4patch find` grows with what Steam's files list: a home folder whose
# Steam installation names L libraries in its libraryfolders.vdf (each an
# existing folder) and whose one user has S non-Steam shortcuts in
# shortcuts.vdf, at two sizes, 4,000 libraries with 300 shortcuts and
# 40,000 libraries with 3,000 shortcuts by default (the larger list is some
# 2 MB, inside the size a launcher's file may have). Prints for each size the
# median time, the time per 1,000 entries (libraries and shortcuts) and the
# peak resident memory (GNU time), and the larger size's figures against the
# smaller's: the goal is at most 1.2 for the time per 1,000 entries.
#
#   bench/discovery_bench.sh [rounds, default 3] [work folder]
#
# The work folder defaults to build/native/bench-discovery. VT4_DISCOVERY_SIZES
# sets the sizes: two numbers of libraries, the smaller first; the shortcuts
# are 3 for every 40 libraries.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
rounds=${1:-3}
[ "$rounds" -ge 1 ] 2>/dev/null || { echo "rounds: a number of at least 1" >&2; exit 64; }
build=build/native
base=${2:-$build/bench-discovery}
sizes=${VT4_DISCOVERY_SIZES:-4000 40000}
set -- $sizes
[ $# -eq 2 ] && [ "$1" -ge 40 ] 2>/dev/null && [ "$2" -gt "$1" ] 2>/dev/null ||
    { echo "VT4_DISCOVERY_SIZES: two numbers of libraries of at least 40, the smaller first" >&2; exit 64; }
small=$1 large=$2
if [ ! -x "$build/vt4patch" ]; then
    cmake --preset native >/dev/null
    cmake --build --preset native -j2 --target vt4patch >/dev/null
fi
program=$(readlink -f "$build/vt4patch")

mkdir -p "$base"
base=$(readlink -f "$base")
work=$base/run
rm -rf "$work"
mkdir -p "$work"
echo "work folder: $base ($(df -PT "$base" | awk 'NR == 2 { print $2 }'))"
echo "machine: $(nproc) hardware threads, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# make_home L: the home folder of size L, made once and kept.
make_home() {
    home="$base/home-$1"
    [ -f "$home/made" ] && return
    rm -rf "$home"
    steam="$home/.local/share/Steam"
    mkdir -p "$steam/steamapps" "$steam/userdata/31415926/config" "$home/libraries"
    LC_ALL=C awk -v n="$1" -v root="$home/libraries" 'BEGIN {
        for (i = 0; i < n; i++) printf "%s/lib%06d\n", root, i
    }' | xargs mkdir -p
    LC_ALL=C awk -v n="$1" -v root="$home/libraries" 'BEGIN {
        print "\"libraryfolders\"\n{"
        for (i = 0; i < n; i++)
            printf "\t\"%d\"\n\t{\n\t\t\"path\"\t\t\"%s/lib%06d\"\n\t\t\"label\"\t\t\"\"\n\t}\n", i, root, i
        print "}"
    }' >"$steam/steamapps/libraryfolders.vdf"
    # Binary shortcuts.vdf: a block "shortcuts" of blocks "0", "1", ... with
    # the app id (int32, little-endian) and the program's path and folder,
    # none of which holds the game.
    LC_ALL=C awk -v n="$(($1 * 3 / 40))" 'BEGIN {
        printf "%cshortcuts%c", 0, 0
        for (i = 0; i < n; i++) {
            printf "%c%d%c", 0, i, 0
            printf "%cappid%c%c%c%c%c", 2, 0, 1 + i % 250, 1 + int(i / 250) % 250, 7, 200
            printf "%cexe%c\"/srv/nothing/app%06d/tool.exe\"%c", 1, 0, i, 0
            printf "%cStartDir%c\"/srv/nothing/app%06d\"%c", 1, 0, i, 0
            printf "%c", 8
        }
        printf "%c%c", 8, 8
    }' >"$steam/userdata/31415926/config/shortcuts.vdf"
    touch "$home/made"
}

# One run of vt4patch find in the home folder $2; it ends with 1 when it finds
# no game, as here.
find_once='cd "$1" && HOME="$2" XDG_DATA_HOME= XDG_CONFIG_HOME= WINEPREFIX= "$3" find >/dev/null 2>&1; [ $? -le 1 ]'

for size in "$small" "$large"; do
    make_home "$size"
    echo "size $size: $(wc -c <"$base/home-$size/.local/share/Steam/steamapps/libraryfolders.vdf") bytes of" \
        "libraryfolders.vdf, $((size * 3 / 40)) shortcuts"
    round=0
    while [ "$round" -lt "$rounds" ]; do
        timed "find-$size" sh -c "$find_once" sh "$work" "$base/home-$size" "$program"
        round=$((round + 1))
    done
done

awk -v small="$small" -v large="$large" "$median_awk"'
    FNR == 1 { file++ }
    { ns[file, FNR] = $1; kib[file, FNR] = $2; count[file] = FNR }
    END {
        size[1] = small; size[2] = large
        for (f = 1; f <= 2; f++) {
            for (i = 1; i <= count[f]; i++) { t[i] = ns[f, i]; m[i] = kib[f, i] }
            med[f] = median(t, count[f]); mem[f] = median(m, count[f])
            shortcuts = int(size[f] * 3 / 40)
            per[f] = med[f] / 1e6 / ((size[f] + shortcuts) / 1000)
            printf "find, %d libraries + %d shortcuts: %.0f ms, %.2f ms per 1,000 entries, peak %d KiB\n",
                   size[f], shortcuts, med[f] / 1e6, per[f], mem[f]
        }
        printf "larger against smaller: time per 1,000 entries %.2f (goal at most 1.2), peak memory %.2f\n",
               per[2] / per[1], mem[2] / mem[1]
    }
' "$work/find-$small.times" "$work/find-$large.times"
