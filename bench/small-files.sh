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
bytes=$(du -sb --apparent-size "$small" | cut -f1)

# Builds before -j convert with one worker anyway, and without --quiet show
# no progress off a terminal.
jobs_default=
"$convert" -j 1 --version >/dev/null 2>&1 && jobs_default=yes
quiet=-q
"$convert" -q --version >/dev/null 2>&1 || quiet=
# Each run writes into a folder of its own, after the earlier runs' files
# are on disk: deleting them first would leave the file system busy
# freeing them.
outs=$work/small-out
rm -rf "$outs" && mkdir -p "$outs"
best_1= best_default=
for run in 1 2 3 4 5; do
    for jobs in 1 default; do
        [ "$jobs" = default ] && [ -z "$jobs_default" ] && continue
        out=$outs/$run-$jobs
        mkdir -p "$out"
        sync # no earlier run's writing back to slow this one
        args=()
        [ "$jobs" = 1 ] && [ -n "$jobs_default" ] && args=(-j 1)
        start=$(date +%s%N)
        "$convert" $quiet "${args[@]}" -o "$out" "$small"
        t=$(($(date +%s%N) - start))
        [ "$(ls "$out" | wc -l)" -eq "$files" ] || { echo "bench: not every file was converted" >&2; exit 1; }
        var=best_$jobs
        if [ -z "${!var}" ] || [ "$t" -lt "${!var}" ]; then printf -v "$var" %s "$t"; fi
    done
done
rm -rf "$outs"
cores=$(nproc)
echo "small files: $files files of about 2 KB ($((bytes / 1000)) kB), best of 5, $cores processors:"
printf "  %-22s %9s %12s %9s\n" "" "seconds" "files/s" "MB/s"
for jobs in 1 default; do
    var=best_$jobs
    [ -n "${!var}" ] || continue
    t=${!var}
    label="-j 1 (goal 20000/s)"
    [ "$jobs" = default ] && label="default (-j $cores)"
    printf "  %-22s %9.3f %12.0f %9.1f\n" "$label" "$(echo "$t / 1000000000" | bc -l)" \
        "$(echo "$files * 1000000000 / $t" | bc -l)" "$(echo "$bytes * 1000 / $t" | bc -l)"
done
if [ -n "$best_default" ]; then
    printf "  default / -j 1: %.2fx as fast\n" "$(echo "$best_1 / $best_default" | bc -l)"
fi
