#!/bin/bash
# Many small files through one morvane-convert process: 10,000 pieces of about
# 2 KB cut from the HTML documentation under /usr/share/doc, converted into a
# fresh output folder, with one worker (-j 1) and with the default (one per
# processor), in turn, best of five runs each.
#
#   bench/small-files.sh                  the native build's morvane-convert
#   bench/small-files.sh PROGRAM          another build of it
#   MORVANE_BENCH_FILES=30000 bench/small-files.sh
#
# Prints files per second and MB per second for each (goal for -j 1: 20,000
# files/s). The rate is bound by the file system's creates and renames more
# than by the conversion.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
files=${MORVANE_BENCH_FILES:-10000}
work=${MORVANE_BENCH_DIR:-$root/build/bench-data}
# shellcheck source=bench/lib/timing.sh
. bench/lib/timing.sh
bench_program "${1:-}"

small=$work/small-$files
if [ ! -d "$small" ] || [ "$(ls "$small" | wc -l)" -ne "$files" ]; then
    bench_doc_pages
    rm -rf "$small" && mkdir -p "$small"
    # Repeat the documentation until there are enough bytes for every piece.
    while :; do cat "${pages[@]}"; done 2>/dev/null | head -c $((files * 2000)) |
        (cd "$small" && split -b 2000 -a 6 -d --additional-suffix=.html - page)
fi
bytes=$(du -sb --apparent-size "$small" | cut -f1)

# Builds before -j convert with one worker anyway, and without --quiet show
# no progress off a terminal.
jobs_default=
"$convert" -j 1 --version >/dev/null 2>&1 && jobs_default=yes
quiet=-q
"$convert" -q --version >/dev/null 2>&1 || quiet=
bench_outputs "$work/small-out"
best_1= best_default=
for run in 1 2 3 4 5; do
    for jobs in 1 default; do
        [ "$jobs" = default ] && [ -z "$jobs_default" ] && continue
        out=$outs/$run-$jobs
        mkdir -p "$out"
        args=()
        [ "$jobs" = 1 ] && [ -n "$jobs_default" ] && args=(-j 1)
        bench_time "$files" "$out" $quiet "${args[@]}" -o "$out" "$small"
        var=best_$jobs
        if [ -z "${!var}" ] || [ "$t" -lt "${!var}" ]; then printf -v "$var" %s "$t"; fi
    done
done
rm -rf "$outs"
cores=$(nproc)
bench_header "small files: $files files of about 2 KB ($((bytes / 1000)) kB), best of 5, $cores processors:"
for jobs in 1 default; do
    var=best_$jobs
    [ -n "${!var}" ] || continue
    t=${!var}
    label="-j 1 (goal 20000/s)"
    [ "$jobs" = default ] && label="default (-j $cores)"
    bench_row "$label" "$t" "$files" "$bytes"
done
if [ -n "$best_default" ]; then
    printf "  default / -j 1: %.2fx as fast\n" "$(echo "$best_1 / $best_default" | bc -l)"
fi
