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
convert=${1:-}
if [ -z "$convert" ]; then
    # shellcheck source=scripts/quiet-run.sh
    . scripts/quiet-run.sh
    quiet_run build/native.configure.log cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release || exit 1
    quiet_run build/native.build.log cmake --build build/native -j2 --target morvane-convert || exit 1
    convert=$root/build/native/cli/morvane-convert
fi
"$convert" -j 1 --version >/dev/null 2>&1 || { echo "bench: $convert has no -j" >&2; exit 1; }

tree=$work/pages-$size_mb
if [ ! -f "$tree.done" ]; then
    mapfile -t pages < <(find /usr/share/doc /usr/share -type f -name '*.html' -size +1k 2>/dev/null | sort -u)
    [ ${#pages[@]} -gt 0 ] || { echo "bench: no HTML documentation found under /usr/share" >&2; exit 1; }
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

# Each run writes into a folder of its own, after the earlier runs' files
# are on disk: deleting them first would leave the file system busy
# freeing them.
outs=$work/pages-out
rm -rf "$outs" && mkdir -p "$outs"
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
t_1=() t_default=()
for run in $(seq "$runs"); do
    for jobs in 1 default; do
        out=$outs/$run-$jobs
        sync # no earlier run's writing back to slow this one
        args=(-q -r -o "$out" "$tree")
        [ "$jobs" = 1 ] && args=(-j 1 "${args[@]}")
        start=$(date +%s%N)
        "$convert" "${args[@]}"
        t=$(($(date +%s%N) - start))
        [ "$(find "$out" -type f | wc -l)" -eq "$files" ] || { echo "bench: not every page was converted" >&2; exit 1; }
        eval "t_$jobs+=($t)"
    done
done
rm -rf "$outs"
cores=$(nproc)
echo "corpus pages as files: $files pages, $((bytes / 1000000)) MB, -r -o a fresh folder, median of $runs, $cores processors:"
printf "  %-22s %9s %12s %9s\n" "" "seconds" "files/s" "MB/s"
for jobs in 1 default; do
    eval "t=\$(median \"\${t_$jobs[@]}\")"
    eval "t_median_$jobs=$t"
    label="-j 1"
    [ "$jobs" = default ] && label="default (-j $cores)"
    printf "  %-22s %9.3f %12.0f %9.1f\n" "$label" "$(echo "$t / 1000000000" | bc -l)" \
        "$(echo "$files * 1000000000 / $t" | bc -l)" "$(echo "$bytes * 1000 / $t" | bc -l)"
done
# shellcheck disable=SC2154  # set through eval above
printf "  default / -j 1: %.2fx as fast   (goal on two processors: 1.7x)\n" \
    "$(echo "$t_median_1 / $t_median_default" | bc -l)"
