#!/bin/sh
# Runs end-to-end cases that need a machine of their own:
#   - a full output device: a 64 KB file system mounted where only this run
#     sees it (MORVANE_E2E_FULL_FOLDER tells the tests where);
#   - the double-byte ANSI code page 932, which Wine takes from the locale.
#     Wine needs the locale installed on the host to name files in UTF-8;
#     a private copy of ja_JP.UTF-8 is compiled with localedef and found
#     through LOCPATH. Without localedef the run keeps the default code page.
#
#   isolated-run.sh WINE_RUN PREFIX E2E_TESTS.exe [TEST OPTIONS...]
#
# WINE_RUN is cmake/wine-run.sh, or wine-run32.sh for the 32-bit build.
# PREFIX is a private copy of its headless Wine prefix, made on first use and
# kept for later runs: Wine opens files in its wineserver, so the server must
# live in the new mount namespace too, and a locale change must not touch
# the prefix other test runs share.
# The run happens in an unprivileged user and mount namespace
# (unshare -rm); without one the script exits 77, which ctest counts as
# skipped.
set -eu

runner=$1
prefix=$2
shift 2

wineserver=${WINESERVER_BIN:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

if ! unshare -rm true 2>/dev/null; then
    echo "isolated-run.sh: no user namespaces here (unshare -rm failed); skipped" >&2
    exit 77
fi
. "$(dirname "$0")/../support/private-prefix.sh"
private_prefix "$runner" "$prefix"
locales=$prefix.locales
if [ ! -d "$locales/ja_JP.UTF-8" ] && command -v localedef >/dev/null; then
    rm -rf "$locales.partial"
    mkdir -p "$locales.partial"
    if localedef -i ja_JP -f UTF-8 "$locales.partial/ja_JP.UTF-8" >/dev/null 2>&1; then
        rm -rf "$locales"
        mv "$locales.partial" "$locales"
    else
        rm -rf "$locales.partial"
    fi
fi
if [ -d "$locales/ja_JP.UTF-8" ]; then
    export LOCPATH="$locales"
    export LC_ALL=ja_JP.UTF-8
else
    echo "isolated-run.sh: cannot build the ja_JP.UTF-8 locale; code page 932 not tested" >&2
fi

# Inside: a private Wine server folder hides any wineserver of the copy
# started outside (the server's socket lives under /tmp/.wine-UID), so the
# run starts its own; the small file system is mounted beside the prefix
# copy, not over /tmp, which may hold the checkout itself. The server is
# stopped at the end so that nothing keeps the namespace alive.
full=$prefix.full
mkdir -p "$full"
export WINEPREFIX="$prefix"
MORVANE_E2E_FULL_FOLDER=$("$runner" --windows-path "$full")
export MORVANE_E2E_FULL_FOLDER
exec 8>&-
unshare -rm sh -c '
    set -eu
    full=$1
    runner=$2
    wineserver=$3
    shift 3
    # Inside the namespace this user is root: Wine keeps its server
    # folders in /tmp/.wine-0.
    mkdir -p /tmp/.wine-0
    mount -t tmpfs -o size=1m,mode=700 tmpfs /tmp/.wine-0
    mount -t tmpfs -o size=64k tmpfs "$full"
    status=0
    "$runner" "$@" || status=$?
    "$wineserver" -k 2>/dev/null || true
    exit $status
' isolated-run "$full" "$runner" "$wineserver" "$@"
