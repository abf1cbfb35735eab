#!/bin/sh
# Runs a Windows program under Wine, headless and without any prompt.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run it; the exit status is the program's
#   wine-run.sh --server-start          keep a warm wineserver for a test run
#   wine-run.sh --server-stop           end it when the last test run is over
#   wine-run.sh --headless-prefix       print the headless prefix's folder
#   wine-run.sh --windows-path PATH     print how programs under Wine name the
#                                       host's absolute PATH (Z:\...)
#
# WINE_RUN_BITS=64 (the default) runs 64-bit programs with wine64;
# WINE_RUN_BITS=32 (wine-run32.sh) runs 32-bit programs with Wine's 32-bit
# loader in 32-bit prefixes of their own, which never meet the 64-bit ones.
#
# The Wine prefix lives under run/ beside this folder and is created on first
# use. Without DISPLAY it uses Wine's null graphics driver: every window can be
# created and driven by messages, nothing is drawn and no X server is needed.
# With DISPLAY (or WINE_RUN_DISPLAY) set, a second prefix with the X11 driver
# is used, for screenshots and real input. WINE_RUN_HEADLESS=1 forces the
# headless prefix even when DISPLAY is set.
#
# Each of WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES is set only when unset.
# The program is exec'ed, so the PID of a backgrounded wrapper is the
# program's own.
set -eu

# Wine shows the host's root as drive Z:, with '\' between names.
windows_path() {
    printf 'Z:%s\n' "$(printf '%s' "$1" | tr / '\\')"
}
if [ "${1:-}" = --windows-path ]; then
    windows_path "$2"
    exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

case ${WINE_RUN_BITS:-64} in
64)
    wine=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
    prefix_name=wineprefix
    arch=win64
    ;;
32)
    # Debian's wine32:i386 package; /usr/bin/wine may be either loader.
    wine=${WINE32:-/usr/lib/wine/wine}
    prefix_name=wineprefix32
    arch=win32
    if [ ! -x "$wine" ]; then
        echo "wine-run.sh: no 32-bit Wine loader at $wine (scripts/setup.sh installs wine32:i386)" >&2
        exit 1
    fi
    ;;
*)
    echo "wine-run.sh: WINE_RUN_BITS must be 32 or 64" >&2
    exit 2
    ;;
esac
wineserver=${WINESERVER_BIN:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

if [ -n "${WINE_RUN_DISPLAY:-}" ]; then
    DISPLAY=$WINE_RUN_DISPLAY
    export DISPLAY
fi
if [ -n "${DISPLAY:-}" ] && [ "${WINE_RUN_HEADLESS:-0}" != 1 ]; then
    mode=x11
else
    mode=headless
    unset DISPLAY
fi

if [ "${1:-}" = --headless-prefix ]; then
    echo "$root/run/$prefix_name-headless"
    exit 0
fi
: "${WINEPREFIX:=$root/run/$prefix_name-$mode}"
: "${WINEDEBUG:=-all}"
# mscoree/mshtml off: no Mono or Gecko install prompt. winedbg off: a crash
# exits with status 5 at once instead of waiting on an invisible crash dialog.
: "${WINEDLLOVERRIDES:=mscoree,mshtml,winedbg.exe=d}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

ready=$WINEPREFIX/.wine-run-ready
lockfile=$WINEPREFIX.lock

reg_add() {
    "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f
}

# Creates and configures the prefix once. Runs under a lock so that parallel
# test programs wait for one set-up instead of racing each other. The marker
# is written last because wineserver writes the registry files lazily.
setup_prefix() {
    log=$WINEPREFIX.setup.log
    if ! {
        WINEARCH=$arch "$wine" wineboot -i &&
            reg_add 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0 &&
            reg_add 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N &&
            reg_add 'HKCU\Software\Wine\WineBrowser' Browsers REG_SZ true &&
            if [ "$mode" = headless ]; then
                reg_add 'HKCU\Software\Wine\Drivers' Graphics REG_SZ null
            fi &&
            # The graphics driver is chosen when the prefix's desktop starts:
            # stop this server so the next start uses the settings above.
            "$wineserver" -k &&
            "$wineserver" -w
    } >"$log" 2>&1 8>&-; then
        echo "wine-run.sh: could not set up the Wine prefix $WINEPREFIX; see $log" >&2
        exit 1
    fi
    touch "$ready"
}

ensure_prefix() {
    [ -f "$ready" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 8>"$lockfile"
    flock 8
    [ -f "$ready" ] || setup_prefix
    flock -u 8
    exec 8>&-
}

# wineserver works in a folder named server-DEV-INODE after its prefix (under
# /tmp/.wine-UID, or a private /tmp/wine-XXXXXX for root); a wineserver
# process working there is the prefix's running server.
server_running() {
    dev=$(printf '%x' "$(stat -c %d "$WINEPREFIX")")
    ino=$(printf '%x' "$(stat -c %i "$WINEPREFIX")")
    for p in /proc/[0-9]*; do
        case $(readlink "$p/cwd" 2>/dev/null) in
        /tmp/*/server-$dev-$ino)
            case $(cat "$p/comm" 2>/dev/null) in wineserver*) return 0 ;; esac
            ;;
        esac
    done
    return 1
}

# Whether a program other than Wine's own services runs in the prefix: a
# test or benchmark started without the fixture, or by another developer.
prefix_busy() {
    for p in /proc/[0-9]*; do
        [ "$p" = "/proc/$$" ] && continue
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        case $({ tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | tr 'A-Z' 'a-z') in
        '' | *wineserver* | *'c:\windows\system32\'*) ;;
        *) return 0 ;;
        esac
    done
    return 1
}

# Several test runs may share the prefix at once (one per developer or build
# folder). Each --server-start counts itself in; the --server-stop that counts
# the last run out stops the server, unless some other program still uses
# the prefix: then the server ends by itself 30 s after that program. A count
# left behind by an interrupted run is reset when no server is running.
users=$WINEPREFIX/.wine-run-users

count_users() {
    n=0
    [ -f "$users" ] && n=$(cat "$users")
    case $n in '' | *[!0-9]*) n=0 ;; esac
    echo "$n"
}

case ${1:-} in
--server-start)
    ensure_prefix
    exec 8>"$lockfile"
    flock 8
    n=$(count_users)
    if ! server_running; then
        n=0
        # Stays up 30 s after its last program, so a run that never calls
        # --server-stop leaves nothing behind for long. The daemon must not
        # keep ctest's output pipe open, or ctest waits for it to exit.
        "$wineserver" -p30 </dev/null >/dev/null 2>&1 8>&- || true
    fi
    echo $((n + 1)) >"$users"
    flock -u 8
    exec 8>&-
    # Boot the prefix's services and desktop now, not in the first test;
    # they too live on detached from ctest's output.
    "$wine" cmd /c exit 0 >/dev/null 2>&1 </dev/null || true
    exit 0
    ;;
--server-stop)
    [ -d "$WINEPREFIX" ] || exit 0
    exec 8>"$lockfile"
    flock 8
    n=$(count_users)
    if [ "$n" -gt 1 ]; then
        echo $((n - 1)) >"$users"
        exit 0
    fi
    rm -f "$users"
    if server_running && ! prefix_busy; then
        "$wineserver" -k 8>&- || true
    fi
    exit 0
    ;;
'' | -h | --help)
    sed -n '2,/^set -eu$/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    [ -n "${1:-}" ]
    exit
    ;;
esac

# Wine hands a program it cannot find to its shell, which waits on a dialog
# nobody sees under the null driver: refuse a missing file here instead.
case $1 in
*.exe | *.EXE)
    if [ ! -f "$1" ]; then
        echo "wine-run.sh: $1: no such program" >&2
        exit 53
    fi
    ;;
esac

ensure_prefix
exec "$wine" "$@"
