#!/bin/sh
# Installs the Debian packages Morvane needs to build, test and run, and
# nothing when they are all present. Run as root (or with sudo available).
#
#   scripts/setup.sh          everything: native build, Windows cross-build,
#                             Wine, virtual display, fuzzing, help compiler,
#                             format check, GNU parallel for the README recipe
set -eu

packages="cmake make g++ googletest libbenchmark-dev
mingw-w64 wine wine64 xvfb xdotool imagemagick fp-utils
clang libclang-rt-14-dev clang-format parallel"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "setup: installing$missing" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq $missing >/dev/null
