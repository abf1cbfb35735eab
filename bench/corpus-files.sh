#!/bin/bash
# The bench corpus as a tree of separate pages: the HTML documentation under
# /usr/share/doc that bench/run.sh concatenates, copied page by page (each
# page keeps its folders) as many times as it takes to reach the corpus size,
# then converted with -r -o into a fresh folder, with one worker (-j 1) and
# with the default (one per processor), in turn, median of the runs.
#
#   bench/corpus-files.sh                 the native build's morvane-convert
#   bench/corpus-files.sh PROGRAM         another build of it
#   MORVANE_BENCH_MB=50 MORVANE_BENCH_RUNS=9 bench/corpus-files.sh
#
#   MORVANE_BENCH_MB     the size of the tree in MB (default 100)
#   MORVANE_BENCH_RUNS   runs of each (default 5)
#   MORVANE_BENCH_DIR    where the tree is kept (build/bench-data)
#
# Prints files per second and MB per second for each, and how many times as
# fast the default is (goal on two processors: 1.7 or more).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
size_mb=${MORVANE_BENCH_MB:-100}
runs=${MORVANE_BENCH_RUNS:-5}
work=${MORVANE_BENCH_DIR:-$root/build/bench-data}
# shellcheck source=bench/lib/timing.sh
. bench/lib/timing.sh
bench_program "${1:-}"
"$convert" -j 1 --version >/dev/null 2>&1 || { echo "bench: $convert has no -j" >&2; exit 1; }

tree=$work/pages-$size_mb
if [ ! -f "$tree.done" ]; then
    bench_doc_pages
    rm -rf "$tree" && mkdir -p "$tree"
    copy=0 total=0
    while [ "$total" -lt $((size_mb * 1000000)) ]; do
        mkdir -p "$tree/copy-$copy"
        cp --parents "${pages[@]}" "$tree/copy-$copy/"
        total=$(du -sb --apparent-size "$tree" | cut -f1)
        copy=$((copy + 1))
    done
    touch "$tree.done"
fi
files=$(find "$tree" -type f -name '*.htm*' | wc -l)
bytes=$(find "$tree" -type f -name '*.htm*' -printf '%s\n' | awk '{ n += $1 } END { print n }')
find "$tree" -type f -exec cat {} + >/dev/null # into the page cache

bench_outputs "$work/pages-out"
t_1=() t_default=()
for run in $(seq "$runs"); do
    for jobs in 1 default; do
        out=$outs/$run-$jobs
        args=(-q -r -o "$out" "$tree")
        [ "$jobs" = 1 ] && args=(-j 1 "${args[@]}")
        bench_time "$files" "$out" "${args[@]}"
        eval "t_$jobs+=($t)"
    done
done
rm -rf "$outs"
cores=$(nproc)
bench_header "corpus pages as files: $files pages, $((bytes / 1000000)) MB, -r -o a fresh folder, median of $runs, $cores processors:"
for jobs in 1 default; do
    eval "t=\$(median \"\${t_$jobs[@]}\")"
    eval "t_median_$jobs=$t"
    label="-j 1"
    [ "$jobs" = default ] && label="default (-j $cores)"
    bench_row "$label" "$t" "$files" "$bytes"
done
# shellcheck disable=SC2154  # set through eval above
printf "  default / -j 1: %.2fx as fast   (goal on two processors: 1.7x)\n" \
    "$(echo "$t_median_1 / $t_median_default" | bc -l)"
