#!/bin/bash
# Photographs Morvane's main window with a few tasks, and its about box
# over it, at the given DPIs (default 96 and 144), on a private virtual
# display:
#
#   scripts/screenshots.sh [DPI...]   ->  docs/main-<dpi>.png, docs/about-<dpi>.png
#
# The 64-bit build in build/win64 (MORVANE_SCREENSHOT_BUILD) is used; its
# end-to-end driver plays the scene (tests/e2e/ScreenshotScene.cpp) in a Wine
# prefix of its own, run/wineprefix-x11-dpi, whose
# HKCU\Control Panel\Desktop\LogPixels is set to each DPI in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${MORVANE_SCREENSHOT_BUILD:-build/win64}
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 144)

./scripts/setup.sh
# shellcheck source=scripts/quiet-run.sh
. scripts/quiet-run.sh
[ -f "$build/CMakeCache.txt" ] ||
    quiet_run "$build.configure.log" cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake ||
    exit 1
quiet_run "$build.e2e-build.log" cmake --build "$build" -j2 --target e2e_tests || exit 1
driver=$build/tests/e2e/e2e_tests.exe

xvfb_pid=
scene_pid=
work=$(mktemp -d)
cleanup() {
    [ -n "$scene_pid" ] && kill "$scene_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
. scripts/private-display.sh
private_display 1280x960

# Waits for the scene's file `$1.ready`.
wait_ready() {
    for _ in $(seq 600); do
        [ -f "$work/$1.ready" ] && return 0
        kill -0 "$scene_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Saves the area of window `$1` from the screen (with whatever lies over
# it) as `$2`, once two grabs 150 ms apart agree: a new window is captured
# black until painted.
shoot() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local previous= sum
    for _ in $(seq 40); do
        sleep 0.15
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2.tmp.png" 2>/dev/null || continue
        sum=$(md5sum <"$2.tmp.png")
        [ "$sum" = "$previous" ] && break
        previous=$sum
    done
    mv "$2.tmp.png" "$2"
    echo "screenshots: $2 (${WIDTH} x ${HEIGHT})" >&2
}

for dpi in "${dpis[@]}"; do
    export WINEPREFIX=$root/run/wineprefix-x11-dpi
    cmake/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true
    cmake/wine-run.sh reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
    # The DPI is read when the server starts.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true

    rm -f "$work"/*
    MORVANE_SCREENSHOT_FOLDER="Z:$(printf '%s' "$work" | tr / '\\')" \
        cmake/wine-run.sh "$driver" --gtest_filter='ScreenshotScene.*' >"$work.log" 2>&1 &
    scene_pid=$!
    wait_ready main || { cat "$work.log" >&2; exit 1; }
    window=$(xdotool search --onlyvisible --name '^Morvane - ' | head -1)
    shoot "$window" "docs/main-$dpi.png"
    touch "$work/main.done"
    wait_ready about || { cat "$work.log" >&2; exit 1; }
    shoot "$window" "docs/about-$dpi.png"
    touch "$work/about.done"
    wait "$scene_pid" || { cat "$work.log" >&2; exit 1; }
    scene_pid=
    wineserver -k 2>/dev/null || true
done
rm -f "$work.log"
