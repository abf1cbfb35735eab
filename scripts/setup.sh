#!/bin/sh
# Installs the Debian packages Morvane needs to build, test and run, and
# nothing when they are all present. Run as root (or with sudo available).
#
#   scripts/setup.sh          everything: native build, Windows cross-build,
#                             Wine for 64-bit and 32-bit programs, virtual
#                             display, fuzzing, help compiler, format check,
#                             GNU parallel for the README's many-machines recipe
#
# The shipped programs are 32-bit: Wine runs them with Debian's wine32:i386,
# which needs the i386 architecture added to dpkg.
set -eu

packages="cmake make g++ googletest libbenchmark-dev
mingw-w64 wine wine64 wine32:i386 xvfb xdotool imagemagick fp-utils
clang libclang-rt-14-dev clang-format parallel"

add_i386=
dpkg --print-foreign-architectures | grep -qx i386 || add_i386=1

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && [ -z "$add_i386" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ -n "$add_i386" ]; then
    echo "setup: adding the i386 architecture (for 32-bit Wine)" >&2
    $sudo dpkg --add-architecture i386
fi
echo "setup: installing$missing" >&2
# The package lists must be read again after an architecture is added.
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq $missing >/dev/null
