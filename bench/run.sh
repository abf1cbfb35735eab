#!/bin/bash
# Whole-program speed of morvane-convert beside cat, lynx -dump and w3m -dump,
# measured in the same run on a corpus built from the HTML documentation that
# Debian packages ship under /usr/share/doc.
#
#   bench/run.sh                 100 MB corpus, 10,000 small files
#   MORVANE_BENCH_MB=20 bench/run.sh
#
# Prints throughputs and the ratios to the peers. Needs lynx and w3m (installed
# when missing) and a native build (made when missing).
set -eu
cd "$(dirname "$0")/.."
root=$PWD

size_mb=${MORVANE_BENCH_MB:-100}
small_files=${MORVANE_BENCH_FILES:-10000}
work=${MORVANE_BENCH_DIR:-$root/build/bench-data}

for tool in lynx w3m; do
    command -v $tool >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $tool >/dev/null
done
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j2 --target morvane-convert engine_bench >/dev/null
convert=$root/build/native/cli/morvane-convert

mkdir -p "$work"
corpus=$work/corpus.html
mapfile -t pages < <(find /usr/share/doc /usr/share -type f -name '*.html' -size +1k 2>/dev/null | sort -u)
[ ${#pages[@]} -gt 0 ] || { echo "bench: no HTML documentation found under /usr/share" >&2; exit 1; }
if [ ! -f "$corpus" ] || [ "$(stat -c %s "$corpus")" -lt $((size_mb * 1000000)) ]; then
    : >"$corpus"
    while [ "$(stat -c %s "$corpus")" -lt $((size_mb * 1000000)) ]; do
        cat "${pages[@]}" >>"$corpus"
    done
    truncate -s $((size_mb * 1000000)) "$corpus"
fi
bytes=$(stat -c %s "$corpus")

# Seconds for the best of three runs of a command.
best_of_3() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        local t
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
    done
    echo "$best"
}
mbps() { echo "scale=1; $1 / 1000000 / $2" | bc -l; }

cat "$corpus" >/dev/null  # warm the page cache
t_cat=$(best_of_3 sh -c "cat '$corpus' >/dev/null")
t_morvane=$(best_of_3 sh -c "'$convert' <'$corpus' >/dev/null")

# The peers are slow: time them on a 5 MB slice of the same corpus.
sample=$work/sample.html
head -c 5000000 "$corpus" >"$sample"
sample_bytes=$(stat -c %s "$sample")
t_lynx=$(best_of_3 sh -c "lynx -dump -force_html -nolist '$sample' >/dev/null")
t_w3m=$(best_of_3 sh -c "w3m -dump -T text/html '$sample' >/dev/null")

cat_mbps=$(mbps "$bytes" "$t_cat")
morvane_mbps=$(mbps "$bytes" "$t_morvane")
lynx_mbps=$(mbps "$sample_bytes" "$t_lynx")
w3m_mbps=$(mbps "$sample_bytes" "$t_w3m")

echo "corpus: $bytes bytes from ${#pages[@]} pages"
printf "%-28s %10s MB/s\n" "cat FILE >/dev/null" "$cat_mbps" "morvane-convert <FILE" "$morvane_mbps" \
    "lynx -dump (5 MB slice)" "$lynx_mbps" "w3m -dump (5 MB slice)" "$w3m_mbps"
printf "morvane / cat:  %s   (goal 0.33, floor 0.17)\n" "$(echo "scale=3; $morvane_mbps / $cat_mbps" | bc -l)"
printf "morvane / lynx: %s   (floor 50)\n" "$(echo "scale=1; $morvane_mbps / $lynx_mbps" | bc -l)"
printf "morvane / w3m:  %s   (floor 50)\n" "$(echo "scale=1; $morvane_mbps / $w3m_mbps" | bc -l)"

# Many small files through one process.
small=$work/small
out=$work/small-out
if [ ! -d "$small" ] || [ "$(ls "$small" | wc -l)" -ne "$small_files" ]; then
    # Pieces of about 2 KB cut from the corpus, like small pages.
    rm -rf "$small"
    mkdir -p "$small"
    head -c $((small_files * 2000)) "$corpus" | (cd "$small" && split -b 2000 -a 6 -d --additional-suffix=.html - page)
fi
small_bytes=$(du -sb "$small" | cut -f1)
rm -rf "$out" && mkdir -p "$out"
t_small=$(best_of_3 "$convert" -o "$out" "$small")
printf "small files: %d files (%s bytes) in %.3f s: %.0f files/s   (floor 5000, goal 20000)\n" \
    "$small_files" "$small_bytes" "$t_small" "$(echo "$small_files / $t_small" | bc -l)"

echo
echo "engine on generated and pathological inputs:"
MORVANE_BENCH_CORPUS=$corpus "$root/build/native/bench/engine_bench" --benchmark_min_time=0.2 2>/dev/null |
    grep -E "^[A-Za-z]" | grep -v "^Benchmark"
