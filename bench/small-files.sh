#!/bin/bash
# Many small files through one morvane-convert process: 10,000 pieces of about
# 2 KB cut from the HTML documentation under /usr/share/doc, converted into an
# output folder, best of five runs.
#
#   bench/small-files.sh                  the native build's morvane-convert
#   bench/small-files.sh PROGRAM          another build of it
#   MORVANE_BENCH_FILES=30000 bench/small-files.sh
#
# Prints the rate in files per second (goal: 20,000 or more).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
files=${MORVANE_BENCH_FILES:-10000}
work=${MORVANE_BENCH_DIR:-$root/build/bench-data}
convert=${1:-}
if [ -z "$convert" ]; then
    # shellcheck source=scripts/quiet-run.sh
    . scripts/quiet-run.sh
    quiet_run build/native.configure.log cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release || exit 1
    quiet_run build/native.build.log cmake --build build/native -j2 --target morvane-convert || exit 1
    convert=$root/build/native/cli/morvane-convert
fi

small=$work/small-$files
if [ ! -d "$small" ] || [ "$(ls "$small" | wc -l)" -ne "$files" ]; then
    mapfile -t pages < <(find /usr/share/doc /usr/share -type f -name '*.html' -size +1k 2>/dev/null | sort -u)
    [ ${#pages[@]} -gt 0 ] || { echo "bench: no HTML documentation found under /usr/share" >&2; exit 1; }
    rm -rf "$small" && mkdir -p "$small"
    # Repeat the documentation until there are enough bytes for every piece.
    while :; do cat "${pages[@]}"; done 2>/dev/null | head -c $((files * 2000)) |
        (cd "$small" && split -b 2000 -a 6 -d --additional-suffix=.html - page)
fi

out=$work/small-out
# Builds before --quiet existed show no progress off a terminal anyway.
quiet=-q
"$convert" -q --version >/dev/null 2>&1 || quiet=
best=
for _ in 1 2 3 4 5; do
    rm -rf "$out" && mkdir -p "$out"
    start=$(date +%s.%N)
    "$convert" $quiet -o "$out" "$small"
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
done
[ "$(ls "$out" | wc -l)" -eq "$files" ] || { echo "bench: not every file was converted" >&2; exit 1; }
printf "small files: %d files of about 2 KB in %.3f s: %.0f files/s   (goal 20000)\n" \
    "$files" "$best" "$(echo "$files / $best" | bc -l)"
