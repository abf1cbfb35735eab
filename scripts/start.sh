#!/bin/bash
# Installs what is missing, builds Morvane and starts it under Wine.
#
#   scripts/start.sh        the 32-bit Morvane.exe that ships (build/app-win32)
#   scripts/start.sh --64   the 64-bit build of the same sources (build/app-win64),
#                           for debugging with 64-bit tools
#
# With a display (DISPLAY set) the window opens there and the script waits
# until it is closed. Without one, a private virtual display is started, the
# window is photographed once painted, the screenshot is saved as
# build/screenshot.png, and the program is closed again.
set -eu
cd "$(dirname "$0")/.."
root=$PWD

bits=32
case ${1:-} in
'') ;;
--64) bits=64 ;;
*)
    echo "usage: scripts/start.sh [--64]" >&2
    exit 2
    ;;
esac
if [ "$bits" = 32 ]; then
    toolchain=cmake/mingw-i686.cmake
    run=cmake/wine-run32.sh
else
    toolchain=cmake/mingw-x86_64.cmake
    run=cmake/wine-run.sh
fi
build=build/app-win$bits

./scripts/setup.sh
mkdir -p build
echo "start: building the $bits-bit Windows program ($build)" >&2
# shellcheck source=scripts/quiet-run.sh
. scripts/quiet-run.sh
quiet_run "$build.configure.log" cmake -S . -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF &&
    quiet_run "$build.build.log" cmake --build "$build" -j2 --target Morvane ||
    exit 1
exe=$build/Morvane.exe

if [ -n "${DISPLAY:-}" ]; then
    echo "start: opening Morvane on $DISPLAY" >&2
    exec "$run" "$exe"
fi

# No display: a private Xvfb on the first free display number.
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
. scripts/private-display.sh
private_display 1024x768

echo "start: no display; starting Morvane on a virtual display $display" >&2
"$run" "$exe" 2>build/start-wine.log &
app_pid=$!

# The first start creates the Wine prefix, which takes a while.
window=
for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^Morvane - ' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "start: Morvane ended before its window showed" >&2; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "start: the Morvane window did not show" >&2; exit 1; }

# A window is captured black until painted: take shots until two agree.
shot=build/screenshot.png
previous=
for _ in $(seq 40); do
    sleep 0.25
    import -window "$window" "$shot.tmp.png" 2>/dev/null || continue
    sum=$(md5sum <"$shot.tmp.png")
    if [ "$sum" = "$previous" ]; then
        break
    fi
    previous=$sum
done
mv "$shot.tmp.png" "$shot"
echo "start: screenshot of the Morvane window saved to $root/$shot; closing it again" >&2
