#!/bin/bash
# Builds the release package dist/Morvane-<version>-win32.zip: the 32-bit
# Morvane.exe, its help file Morvane.chm, morvane-convert.exe and a short
# README.txt with Windows line ends, in a folder Morvane-<version>.
#
#   scripts/package.sh
#   MORVANE_PACKAGE_BUILD=build/win32 scripts/package.sh   reuse a build tree
#
# The version is the project's (CMakeLists.txt). The last line printed is
# the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Morvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
# The version resource is made from the same numbers (see res/Version.h).

build=${MORVANE_PACKAGE_BUILD:-build/package-win32}
echo "package: building the 32-bit programs in $build" >&2
mkdir -p "$(dirname "$build")"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" -j"${MORVANE_JOBS:-2}" --target Morvane morvane-convert morvane_help >&2
for file in "$build/Morvane.exe" "$build/cli/morvane-convert.exe" "$build/Morvane.chm"; do
    [ -f "$file" ] || { echo "package: $file was not built (Morvane.chm needs chmcmd)" >&2; exit 1; }
done

name=Morvane-$version
zip=dist/$name-win32.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name" dist
cp "$build/Morvane.exe" "$build/Morvane.chm" "$stage/$name/"
# The shipped programs carry no symbol tables.
i686-w64-mingw32-strip -o "$stage/$name/morvane-convert.exe" "$build/cli/morvane-convert.exe"
sed -e "s/@VERSION@/$version/" -e 's/\r$//' -e 's/$/\r/' res/package/README.txt \
    >"$stage/$name/README.txt"

# Every entry gets the time of the last commit, so the same sources give
# the same package.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
python3 - "$stage" "$name" "$zip" "$stamp" <<'PY'
import os, sys, time, zipfile
stage, name, out, stamp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
when = time.gmtime(max(stamp, 315532800))[:6]  # zip times start in 1980
tmp = out + ".partial"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for file in ["Morvane.exe", "Morvane.chm", "morvane-convert.exe", "README.txt"]:
        info = zipfile.ZipInfo(f"{name}/{file}", date_time=when)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(os.path.join(stage, name, file), "rb") as f:
            z.writestr(info, f.read())
os.replace(tmp, out)
PY
echo "package: $(stat -c %s "$zip") bytes" >&2
echo "$zip"
