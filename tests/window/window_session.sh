#!/bin/sh
# The window tests' session on its X display (started by run_window_tests.sh
# through xvfb-run, which sets DISPLAY): answers the driver's screenshot
# requests, runs the driver, and ends the session's wineserver.
#   window_session.sh <win32|win64> <results folder> <driver> <setup> <console> <stand-in> [<planted> <probe>
#                     [<cabinet>]]
# A <cabinet> library takes the place of Wine's cabinet.dll in the prefix
# while the driver runs; Wine's is put back afterwards.
set -u
arch=$1 results=$2 driver=$3 setup=$4 console=$5 standin=$6 planted=${7:-} probe=${8:-} cabinet=${9:-}
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../cmake/wine-run.sh
shots=$results/screenshots
export WINEARCH="$arch" WINEPREFIX="$results/wineprefix"

# A server of this prefix left over from a broken-off run goes first.
wineserver -k >/dev/null 2>&1

# Wine draws the windows' frames itself on a desktop of its own that fills
# the X screen. The setting counts from the next start of the wineserver.
reg=$results/desktop.reg
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n' >"$reg"
printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="%s"\r\n' "$SCREEN_SIZE" >>"$reg"
"$run" "$WINEPREFIX" reg import "Z:$reg" >/dev/null 2>&1
wineserver -w

# The driver asks for a picture with <name>.want, which may name the
# window's place as WxH+X+Y, and waits for the request to go.
(
    while :; do
        for want in "$shots"/*.want; do
            [ -e "$want" ] || continue
            picture=${want%.want}
            import -window root "$picture.png" >/dev/null 2>&1
            geometry=$(head -n 1 "$want")
            if [ -n "$geometry" ]; then
                convert "$picture.png" -crop "$geometry" +repage "$picture-window.png" >/dev/null 2>&1
            fi
            rm -f "$want"
        done
        sleep 0.1
    done
) &
responder=$!

system=$WINEPREFIX/drive_c/windows/system32
if [ -n "$cabinet" ]; then
    # Wine's own is kept once, also over a session that was broken off.
    [ -f "$system/cabinet.dll.vt4-wine" ] || cp "$system/cabinet.dll" "$system/cabinet.dll.vt4-wine"
    cp "$cabinet" "$system/cabinet.dll"
    export VT4_WINE_OVERRIDES="cabinet=n"
fi
"$run" "$WINEPREFIX" "$driver" --setup="$setup" --console="$console" --stand-in="$standin" \
    --planted="$planted" --probe="$probe" --cabinet="$cabinet" --work="$results/work" --shots="$shots" \
    --gtest_output="xml:Z:$results/window-tests.xml"
status=$?

wineserver -k >/dev/null 2>&1
[ -n "$cabinet" ] && mv -f "$system/cabinet.dll.vt4-wine" "$system/cabinet.dll"
kill "$responder" 2>/dev/null
wait "$responder" 2>/dev/null
exit "$status"
