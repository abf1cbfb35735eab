#!/bin/sh
# Runs the DPI tests of ui_tests at 96, 120, 144 and 192 DPI (100 %, 125 %,
# 150 % and 200 % scaling).
#
#   dpi-run.sh WINE_RUN PREFIX UI_TESTS.exe
#
# Wine takes the DPI from HKCU\Control Panel\Desktop\LogPixels when its
# server starts. Each DPI gets a private copy of wine-run.sh's headless
# prefix (PREFIX-96, ...), made once and kept for later runs, so the prefix
# other tests share is never touched; each run starts and stops its own
# wineserver. MORVANE_TEST_DPI tells the tests which DPI they must meet.
set -eu

runner=$1
prefix=$2
tests=$3

here=$(cd "$(dirname "$runner")" && pwd)
shared=$here/../run/wineprefix-headless
wine64=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER_BIN:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

if [ ! -f "$shared/.wine-run-ready" ]; then
    echo "dpi-run.sh: $shared is not set up; run through ctest (fixture 'wine')" >&2
    exit 1
fi

status=0
for dpi in 96 120 144 192; do
    copy=$prefix-$dpi
    exec 8>"$copy.lock"
    flock 8
    if [ ! -f "$copy/.dpi-ready" ]; then
        rm -rf "$copy" "$copy.partial"
        cp -a "$shared" "$copy.partial"
        rm -f "$copy.partial/.wine-run-users"
        rm -rf "$copy.partial"/drive_c/users/*/Temp/*
        WINEPREFIX=$copy.partial WINEDEBUG=-all "$wine64" reg add 'HKCU\Control Panel\Desktop' \
            /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
        WINEPREFIX=$copy.partial "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$copy.partial "$wineserver" -w 2>/dev/null || true
        mv "$copy.partial" "$copy"
        touch "$copy/.dpi-ready"
    fi
    exec 8>&-
    echo "--- $dpi DPI"
    WINEPREFIX=$copy MORVANE_TEST_DPI=$dpi "$runner" "$tests" --gtest_brief=1 \
        '--gtest_filter=Dpi*' || status=1
    WINEPREFIX=$copy "$wineserver" -k 2>/dev/null || true
done
exit $status
