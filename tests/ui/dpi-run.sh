#!/bin/sh
# Runs the DPI tests of ui_tests at 96, 120, 144 and 192 DPI (100 %, 125 %,
# 150 % and 200 % scaling).
#
#   dpi-run.sh WINE_RUN PREFIX UI_TESTS.exe
#
# WINE_RUN is cmake/wine-run.sh, or wine-run32.sh for the 32-bit build.
# Wine takes the DPI from HKCU\Control Panel\Desktop\LogPixels when its
# server starts. The runs use a private copy of wine-run.sh's headless
# prefix, PREFIX, made once and kept for later runs, so the prefix other
# tests share is never touched: before each run its LogPixels is set and its
# server restarted. MORVANE_TEST_DPI tells the tests which DPI they must meet.
set -eu

runner=$1
prefix=$2
tests=$3

wineserver=${WINESERVER_BIN:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

. "$(dirname "$0")/../support/private-prefix.sh"
private_prefix "$runner" "$prefix"
export WINEPREFIX="$prefix"

status=0
for dpi in 96 120 144 192; do
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    WINEDEBUG=-all "$runner" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$dpi" /f >/dev/null 2>&1 || status=1
    # The new value counts from the next server start.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    echo "--- $dpi DPI"
    MORVANE_TEST_DPI=$dpi "$runner" "$tests" --gtest_brief=1 '--gtest_filter=Dpi*' || status=1
done
"$wineserver" -k 2>/dev/null || true
exit $status
