#!/bin/bash
# Speed of the converter, in one run: cat and morvane-convert on a 100 MB
# corpus built from the HTML documentation that Debian packages ship under
# /usr/share/doc, the ratios to cat and to lynx -dump and w3m -dump, 10,000
# small files and the corpus's pages as separate files through one process
# with -j 1 and with the default (bench/small-files.sh,
# bench/corpus-files.sh), and the engine on generated and pathological
# inputs (bench/engine_bench.cpp).
#
#   bench/run.sh
#   MORVANE_BENCH_MB=20 MORVANE_BENCH_RUNS=15 bench/run.sh
#
#   MORVANE_BENCH_MB         corpus size in MB (default 100)
#   MORVANE_BENCH_FILES      number of 2,000-byte files for the small-file rate (10000)
#   MORVANE_BENCH_RUNS       alternating runs of cat and the converters (9)
#   MORVANE_BENCH_DIR        where the corpus is kept (build/bench-data)
#   MORVANE_BENCH_M32_FLAGS  extra flags with which the compiler builds -m32 programs
#   MORVANE_BENCH_WINE       0 leaves out the Windows programs under Wine (default 1)
#
# The engine picks its code by the processor at run time: SSE2, SSSE3, AVX2
# or AVX-512. The x86-64 program is timed with its best and, through
# MORVANE_INSTRUCTION_SET, with each lower set; the engine table gives the
# corpus with each too.
#
# The shipped program is 32-bit. The Windows programs themselves,
# morvane-convert.exe for 32-bit and for x86-64 Windows, are timed under Wine
# beside cat, with each instruction set. Its code path is measured natively
# three ways as well:
# - the engine for x86-64 with the code generation of the 32-bit build: SSE2
#   and no later instruction set (-march=x86-64 -mtune=generic); it does not
#   model the 32-bit build's eight general registers or its 64-bit integers
#   held in register pairs, and is skipped when it is the same machine code
#   as the plain x86-64 build;
# - the engine for x86-64 without its SSE2 paths (-U__SSE2__): the portable
#   scalar code;
# - when the compiler can build and run 32-bit Linux programs (g++-multilib),
#   the 32-bit engine itself, with the 32-bit build's flags and without SSE2
#   as the program was built before it required SSE2. Whole program only:
#   there is no 32-bit Google Benchmark.
#
# Whole programs are timed in wall time, median of the runs; cat and the
# converters alternate so that all see the same machine load, and each ratio
# to cat is the median of the per-run ratios. Engine figures are CPU time.
# Needs lynx and w3m (installed when missing) and Google Benchmark for the
# engine table; builds what it runs under build/.
set -eu
cd "$(dirname "$0")/.."
root=$PWD

size_mb=${MORVANE_BENCH_MB:-100}
small_files=${MORVANE_BENCH_FILES:-10000}
runs=${MORVANE_BENCH_RUNS:-9}
work=${MORVANE_BENCH_DIR:-$root/build/bench-data}

for tool in lynx w3m; do
    command -v $tool >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $tool >/dev/null
done

# Builds, one a line: name|build folder|compiler flags|linker flags|engine
# table (1 when the build has engine_bench)|the most MORVANE_INSTRUCTION_SET
# allows (empty: the processor's best).
variants=(
    "x86-64|build/native|||1"
    "x86-64, i686 code generation|build/bench-i686-codegen|-march=x86-64 -mtune=generic||1"
    "x86-64, no SSE2 paths|build/bench-scalar|-U__SSE2__||1"
)
# Real 32-bit programs run on most x86-64 Linux kernels (IA-32 emulation).
# The flags are those the top CMakeLists.txt gives 32-bit x86 builds.
m32="-m32 ${MORVANE_BENCH_M32_FLAGS:-}"
probe=build/bench-m32-probe
mkdir -p build
# shellcheck disable=SC2086  # $m32 holds several flags
if printf '#include <string>\nint main() { return static_cast<int>(std::string("x").size()) - 1; }\n' |
    ${CXX:-c++} $m32 -static -x c++ - -o "$probe" >/dev/null 2>&1 && "$probe"; then
    variants+=(
        "i686 -m32, SSE2|build/bench-m32|$m32 -march=pentiumpro -msse2 -mfpmath=sse -mno-stv|$m32 -static|0"
        "i686 -m32, no SSE2|build/bench-m32-nosse2|$m32 -march=pentiumpro -mfpmath=387|$m32 -static|0"
    )
    m32_note=
else
    m32_note="32-bit builds not measured: this compiler cannot build and run -m32 programs (install g++-multilib)"
fi
rm -f "$probe"
# shellcheck source=scripts/quiet-run.sh
. scripts/quiet-run.sh
# shellcheck source=bench/lib/timing.sh
. bench/lib/timing.sh
for variant in "${variants[@]}"; do
    IFS='|' read -r _ dir flags link engine <<<"$variant"
    if [ -n "$flags" ]; then
        quiet_run "$dir.configure.log" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
            "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$link" || exit 1
    else
        quiet_run "$dir.configure.log" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release || exit 1
    fi
    targets=(morvane-convert)
    [ "$engine" = 1 ] && targets+=(engine_bench)
    quiet_run "$dir.build.log" cmake --build "$dir" -j2 --target "${targets[@]}" || exit 1
done
convert=$root/build/native/cli/morvane-convert

# morvane-convert.exe for 32-bit and x86-64 Windows, each at its best and
# held to each lower instruction set: name|limit|program|Wine wrapper.
wine_bench=0
wine_note=
declare -A wine_runners=([32]=$root/cmake/wine-run32.sh [64]=$root/cmake/wine-run.sh)
wine_variants=()
if [ "${MORVANE_BENCH_WINE:-1}" != 1 ]; then
    wine_note="MORVANE_BENCH_WINE is not 1"
elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ ! -x /usr/lib/wine/wine ]; then
    wine_note="needs mingw-w64 and 32-bit Wine (scripts/setup.sh installs them)"
else
    wine_bench=1
    for bits in 32 64; do
        dir=build/bench-win$bits
        toolchain=cmake/mingw-x86_64.cmake
        [ "$bits" = 32 ] && toolchain=cmake/mingw-i686.cmake
        quiet_run "$dir.configure.log" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE=$toolchain -DMORVANE_BUILD_TESTS=OFF &&
            quiet_run "$dir.build.log" cmake --build "$dir" -j2 --target morvane-convert || exit 1
        for level in "" avx2 ssse3 sse2; do
            wine_variants+=("$bits-bit${level:+, $level at most}|$level|$dir/cli/morvane-convert.exe|${wine_runners[$bits]}")
        done
    done
fi

# Where gcc's x86-64 default is already SSE2 and nothing later, the i686 code
# generation build is the x86-64 engine again: time it once.
engine_code() { objdump -d --no-show-raw-insn "$1/converter/libmorvane_converter.a" | grep -vE 'file format|^In archive'; }
same_code=
if cmp -s <(engine_code build/native) <(engine_code build/bench-i686-codegen); then
    same_code="x86-64 with the i686 build's code generation (SSE2, no later sets) is the same machine code as x86-64 here"
    for i in "${!variants[@]}"; do
        [[ ${variants[$i]} == *"|build/bench-i686-codegen|"* ]] && unset "variants[$i]"
    done
    variants=("${variants[@]}")
fi

# The native program again, held to each instruction set below the best
# (MORVANE_INSTRUCTION_SET): what processors without the later sets run,
# the 32-bit program's SSE2 minimum among them. Not built again.
for level in avx2 ssse3 sse2; do
    variants+=("x86-64, $level at most|build/native|||0|$level")
done

mkdir -p "$work"
corpus=$work/corpus.html
bench_doc_pages
if [ ! -f "$corpus" ] || [ "$(stat -c %s "$corpus")" -ne $((size_mb * 1000000)) ]; then
    : >"$corpus"
    while [ "$(stat -c %s "$corpus")" -lt $((size_mb * 1000000)) ]; do
        cat "${pages[@]}" >>"$corpus"
    done
    truncate -s $((size_mb * 1000000)) "$corpus"
    echo ${#pages[@]} >"$corpus.pages"
fi
[ -f "$corpus.pages" ] || echo "?" >"$corpus.pages"
bytes=$(stat -c %s "$corpus")

# Nanoseconds one command takes; its output is thrown away. A failure stops
# the benchmark: a converter that fails is not fast.
nanoseconds() {
    nanoseconds_into /dev/null "$@"
}
# The same, with the output into the file OUTPUT.
nanoseconds_into() {
    local output=$1 input=$2 start end
    shift 2
    start=$(date +%s%N)
    "$@" <"$input" >"$output" || { echo "bench: $* failed" >&2; return 1; }
    end=$(date +%s%N)
    echo $((end - start))
}
mbps() { printf '%.1f' "$(echo "scale=3; $1 * 1000 / $2" | bc)"; }   # bytes, nanoseconds -> MB/s
ratio() { printf "%.${3:-3}f" "$(echo "scale=6; $1 / $2" | bc)"; }

# Times cat and each program on the corpus in turn, $runs times, their
# output into OUTPUT, and prints a table titled TITLE: cat's MB/s, and each
# program's MB/s and the median of each run's ratio to the cat beside it.
# Each program is name|limit|program|wrapper (the wrapper runs the program,
# when there is one); its row is labelled "LABEL, name".
time_beside_cat() {
    local title=$1 label=$2 output=$3 run entry name limit program wrapper t t_cat
    shift 3
    local -A times=() ratios=()
    for ((run = 0; run < runs; run++)); do
        t_cat=$(nanoseconds_into "$output" "$corpus" cat)
        times[cat]+=" $t_cat"
        for entry in "$@"; do
            IFS='|' read -r name limit program wrapper <<<"$entry"
            t=$(MORVANE_INSTRUCTION_SET=$limit nanoseconds_into "$output" "$corpus" \
                ${wrapper:+"$wrapper"} "$program")
            times[$name]+=" $t"
            ratios[$name]+=" $(echo "scale=6; $t_cat / $t" | bc)"
        done
    done
    printf "%-48s %9s %8s\n" "$title" "MB/s" "x cat"
    # shellcheck disable=SC2086
    printf "%-48s %9s\n" "cat" "$(mbps "$bytes" "$(median ${times[cat]})")"
    for entry in "$@"; do
        name=${entry%%|*}
        # shellcheck disable=SC2086
        printf "%-48s %9s %8.3f\n" "$label, $name" "$(mbps "$bytes" "$(median ${times[$name]})")" \
            "$(median ${ratios[$name]})"
    done
}

echo "corpus: $bytes bytes from $(cat "$corpus.pages") pages; $runs alternating runs, medians"
echo
cat "$corpus" >/dev/null  # into the page cache
native_programs=()
for variant in "${variants[@]}"; do
    IFS='|' read -r name dir _ _ _ limit <<<"$variant"
    native_programs+=("$name|$limit|$dir/cli/morvane-convert|")
done
time_beside_cat "whole program, <FILE >/dev/null" "morvane-convert" /dev/null "${native_programs[@]}"
echo "  goal for x86-64: 0.33 of cat, floor 0.2"
[ -z "$same_code" ] || echo "  $same_code"
[ -z "$m32_note" ] || echo "  $m32_note"

# The Windows programs under Wine: the 32-bit morvane-convert.exe that ships
# (Wine's 32-bit loader) and the x86-64 one, on the same corpus beside cat,
# with the processor's best instruction set and each lower one. Each run
# includes the program's start under Wine, kept short by a warm wineserver.
# All write into a file: Wine's writes to /dev/null cost about as much as
# the whole conversion, which would hide the program's own speed.
if [ "$wine_bench" = 1 ]; then
    for bits in 32 64; do "${wine_runners[$bits]}" --server-start; done
    wine_out=$work/wine-out.txt
    echo
    time_beside_cat "Windows programs under Wine, <FILE >FILE" "morvane-convert.exe" "$wine_out" \
        "${wine_variants[@]}"
    for bits in 32 64; do "${wine_runners[$bits]}" --server-stop; done
    rm -f "$wine_out"
    echo "  the 32-bit program is what users run; each time includes its start under Wine"
else
    echo
    echo "Windows programs under Wine not measured: $wine_note"
fi

# The peers are slow: time them on a 5 MB slice of the same corpus.
sample=$work/sample.html
head -c 5000000 "$corpus" >"$sample"
sample_bytes=$(stat -c %s "$sample")
t_lynx=() t_w3m=() t_slice=()
for _ in 1 2 3; do
    t_lynx+=("$(nanoseconds /dev/null lynx -dump -force_html -nolist "$sample")")
    t_w3m+=("$(nanoseconds /dev/null w3m -dump -T text/html "$sample")")
    t_slice+=("$(nanoseconds "$sample" "$convert")")
done
lynx_mbps=$(mbps "$sample_bytes" "$(median "${t_lynx[@]}")")
w3m_mbps=$(mbps "$sample_bytes" "$(median "${t_w3m[@]}")")
slice_mbps=$(mbps "$sample_bytes" "$(median "${t_slice[@]}")")
echo
printf "%-48s %9s %8s\n" "peers, 5 MB slice (median of 3)" "MB/s" "morvane" \
    "morvane-convert, x86-64" "$slice_mbps" "" \
    "lynx -dump" "$lynx_mbps" "$(ratio "$slice_mbps" "$lynx_mbps" 0)x" \
    "w3m -dump" "$w3m_mbps" "$(ratio "$slice_mbps" "$w3m_mbps" 0)x"

# Many small files, and the corpus's pages as separate files, through one
# process with one worker and with one per processor.
echo
MORVANE_BENCH_FILES=$small_files MORVANE_BENCH_DIR=$work "$root/bench/small-files.sh" "$convert"
echo
MORVANE_BENCH_MB=$size_mb MORVANE_BENCH_DIR=$work "$root/bench/corpus-files.sh" "$convert"

# The engine alone, in memory, one table per build, side by side.
echo
echo "engine on generated and pathological inputs, 16 MiB each in 128 KiB blocks:"
echo "MB/s of CPU time, median of 3 (fraction of TypicalPage)"
tables=() titles=
for variant in "${variants[@]}"; do
    IFS='|' read -r name dir _ _ engine <<<"$variant"
    [ "$engine" = 1 ] || continue
    table=$work/engine-$(echo "$name" | tr -c 'A-Za-z0-9\n' '-').txt
    if [ -x "$dir/bench/engine_bench" ]; then
        MORVANE_BENCH_CORPUS=$corpus "$dir/bench/engine_bench" --summary_only --benchmark_min_time=0.1 \
            --benchmark_repetitions=3 >"$table" || true
    else
        echo "input" >"$table"   # no Google Benchmark: an empty column
    fi
    tables+=("$table")
    titles+="${name#x86-64, }|"
done
awk -v header="$titles" '
    FNR == 1 { file++; next }
    {
        if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 }
        cell[$1, file] = ($2 == "failed:") ? "failed" : sprintf("%s (%s)", $2, $3)
    }
    END {
        split(header, title, "|")
        printf "%-20s", "input"
        for (f = 1; f <= file; f++) printf " %22s", title[f]
        printf "\n"
        for (i = 1; i <= n; i++) {
            printf "%-20s", order[i]
            for (f = 1; f <= file; f++) printf " %22s", ((order[i], f) in cell) ? cell[order[i], f] : "-"
            printf "\n"
        }
    }' "${tables[@]}"
echo "  goal: every input at least half as fast as TypicalPage (0.50)"

# The same inputs as files through each whole program, the 32-bit builds
# included: what a user of each build sees on them.
inputs=$work/inputs
if [ -x build/native/bench/engine_bench ]; then
    rm -rf "$inputs" && mkdir -p "$inputs"
    build/native/bench/engine_bench --write_inputs="$inputs"
    echo
    echo "whole programs on the same inputs as files: MB/s, median of 5 (fraction of TypicalPage)"
    printf "%-20s" "input"
    for variant in "${variants[@]}"; do
        name=${variant%%|*}
        printf " %22s" "${name#x86-64, }"
    done
    printf "\n"
    declare -A typical_ns
    # In the engine table's order, which starts with TypicalPage.
    mapfile -t input_names < <(awk 'NR > 1 && $2 != "failed:" && $1 !~ /^Corpus/ { print $1 }' "${tables[0]}")
    for input in "${input_names[@]}"; do
        file=$inputs/$input.html
        size=$(stat -c %s "$file")
        printf "%-20s" "$input"
        for variant in "${variants[@]}"; do
            IFS='|' read -r name dir _ _ _ limit <<<"$variant"
            t_input=()
            for _ in 1 2 3 4 5; do
                t_input+=("$(MORVANE_INSTRUCTION_SET=$limit nanoseconds "$file" "$dir/cli/morvane-convert")")
            done
            t=$(median "${t_input[@]}")
            [ "$input" = TypicalPage ] && typical_ns[$name]=$t
            # The fraction compares rates: TypicalPage's time over this one's, per byte.
            printf " %22s" "$(mbps "$size" "$t" | cut -d. -f1) ($(ratio "$(echo "${typical_ns[$name]} * $size" | bc)" \
                "$(echo "$t * $(stat -c %s "$inputs/TypicalPage.html")" | bc)" 2))"
        done
        printf "\n"
    done
fi
scalar_dir=build/bench-scalar
if objdump -d "$scalar_dir/cli/morvane-convert" | grep -qE '\spmovmskb\s'; then
    echo "  note: the engine kept its SSE2 paths under -U__SSE2__: the last column is not scalar code"
fi
