# shellcheck shell=bash disable=SC2034  # convert, pages, outs, t: set for the caller
# The parts of the benchmarks that time morvane-convert (bench/run.sh, and
# many files through one process: bench/small-files.sh,
# bench/corpus-files.sh): medians, the program they time, the pages they cut
# their inputs from, one timed run, and the rows of their results. Sourced from the project's root
# folder by scripts that run with set -eu.

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Sets convert to PROGRAM, or, when PROGRAM is empty, to the native build's
# morvane-convert, built first.
bench_program() {
    convert=${1:-}
    if [ -z "$convert" ]; then
        # shellcheck source=scripts/quiet-run.sh
        . scripts/quiet-run.sh
        quiet_run build/native.configure.log cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release || exit 1
        quiet_run build/native.build.log cmake --build build/native -j2 --target morvane-convert || exit 1
        convert=$PWD/build/native/cli/morvane-convert
    fi
}

# Sets the array pages to the HTML documentation's pages over 1 kB.
bench_doc_pages() {
    mapfile -t pages < <(find /usr/share/doc /usr/share -type f -name '*.html' -size +1k 2>/dev/null | sort -u)
    [ ${#pages[@]} -gt 0 ] || { echo "bench: no HTML documentation found under /usr/share" >&2; exit 1; }
}

# bench_outputs FOLDER: sets outs to FOLDER, emptied. Each run writes into a
# folder of its own below it, after the earlier runs' files are on disk:
# deleting them first would leave the file system busy freeing them.
bench_outputs() {
    outs=$1
    rm -rf "$outs" && mkdir -p "$outs"
}

# bench_time COUNT OUT ARGUMENT...: runs "$convert" ARGUMENT..., which
# writes into the folder OUT, and sets t to the nanoseconds it took; ends
# the benchmark unless OUT then holds COUNT files.
bench_time() {
    local count=$1 out=$2 start
    shift 2
    sync # no earlier run's writing back to slow this one
    start=$(date +%s%N)
    "$convert" "$@"
    t=$(($(date +%s%N) - start))
    [ "$(find "$out" -type f | wc -l)" -eq "$count" ] || { echo "bench: not every file was converted" >&2; exit 1; }
}

# bench_header TITLE, then bench_row LABEL NANOSECONDS FILES BYTES for each
# row: seconds, files per second and MB per second.
bench_header() {
    echo "$1"
    printf "  %-22s %9s %12s %9s\n" "" "seconds" "files/s" "MB/s"
}
bench_row() {
    printf "  %-22s %9.3f %12.0f %9.1f\n" "$1" "$(echo "$2 / 1000000000" | bc -l)" \
        "$(echo "$3 * 1000000000 / $2" | bc -l)" "$(echo "$4 * 1000 / $2" | bc -l)"
}
