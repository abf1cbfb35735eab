#!/bin/bash
# Photographs Morvane's main window with a few tasks, and its about box
# over it, at the given DPIs (default 96 and 144), on a private virtual
# display:
#
#   scripts/screenshots.sh [DPI...]   ->  docs/main-<dpi>.png, docs/about-<dpi>.png
#
# The 32-bit programs that ship, from build/win32, are used;
# MORVANE_SCREENSHOT_BITS=64 takes the 64-bit build in build/win64 instead
# (MORVANE_SCREENSHOT_BUILD names another build folder of that bitness). The
# build's end-to-end driver, of the same bitness, plays the scene
# (tests/e2e/ScreenshotScene.cpp) in a Wine prefix of its own,
# run/wineprefix32-x11-dpi (run/wineprefix-x11-dpi for 64 bits), whose
# HKCU\Control Panel\Desktop\LogPixels is set to each DPI in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bits=${MORVANE_SCREENSHOT_BITS:-32}
case $bits in
32)
    toolchain=cmake/mingw-i686.cmake
    run=cmake/wine-run32.sh
    prefix=$root/run/wineprefix32-x11-dpi
    ;;
64)
    toolchain=cmake/mingw-x86_64.cmake
    run=cmake/wine-run.sh
    prefix=$root/run/wineprefix-x11-dpi
    ;;
*)
    echo "screenshots: MORVANE_SCREENSHOT_BITS must be 32 or 64" >&2
    exit 2
    ;;
esac
build=${MORVANE_SCREENSHOT_BUILD:-build/win$bits}
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 144)

./scripts/setup.sh
# shellcheck source=scripts/quiet-run.sh
. scripts/quiet-run.sh
[ -f "$build/CMakeCache.txt" ] ||
    quiet_run "$build.configure.log" cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" ||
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
    export WINEPREFIX=$prefix
    "$run" cmd /c exit 0 >/dev/null 2>&1 || true
    "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
    # The DPI is read when the server starts.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true

    rm -f "$work"/*
    MORVANE_SCREENSHOT_FOLDER=$("$run" --windows-path "$work") \
        "$run" "$driver" --gtest_filter='ScreenshotScene.*' >"$work.log" 2>&1 &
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
