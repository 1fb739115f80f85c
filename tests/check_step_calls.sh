#!/bin/sh
# Checks which files of the layers above the platform call a mutating
# platform operation themselves, from the symbols their object files import:
# every change to the game folder goes through the folder object
# (core/game_folder.h), and the files that do not yet are named in the
# allow-list, which can only shrink: a file that calls one and is not listed
# fails the check, and so does a listed file that no longer calls one.
#   check_step_calls.sh <nm> <build folder> <allow-list>
set -u
nm=$1
build=$2
allowed=$3
mutating='vt4::platform::(WriteWholeFile|CopyFileTo|MoveFileTo|RemoveFile|MakeDirectory|RemoveEmptyDirectory|WriteNewFile|WriteShortcut|NewFile::Create|OutputFile::Create|AppendOnlyFile::(Create|Reopen|Append)|CreateFileIn|MakeDirectoryIn|MoveIn|RenameIn|RemoveFileIn|RemoveEmptyDirectoryIn)\('
failed=0
callers=$(mktemp)
trap 'rm -f "$callers"' EXIT
for layer in core gamecfg media discovery run install uninstall status cli; do
    dir="$build/CMakeFiles/vt4$layer.dir"
    [ -d "$dir" ] || { echo "FAIL: no objects of the layer $layer in $dir"; failed=1; continue; }
    for object in $(find "$dir" -name '*.o' | sort); do
        source=${object#"$dir"/}
        source=${source%.o}
        found=$("$nm" -C -u "$object" | grep -E "$mutating" | sed 's/^ *U //' | sed 's/(.*//' | sort -u | tr '\n' ' ')
        [ -n "$found" ] || continue
        echo "$source" >> "$callers"
        if ! grep -qx "$source" "$allowed"; then
            echo "FAIL: $source calls $found itself: make the change through the game folder (core/game_folder.h)"
            failed=1
        fi
    done
done
for source in $(grep -v '^#' "$allowed" | grep -v '^$'); do
    if ! grep -qx "$source" "$callers"; then
        echo "FAIL: $source no longer calls a mutating platform operation: take it off $allowed"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "ok: $(wc -l < "$callers") files call mutating platform operations, each listed"
exit $failed
