#!/bin/sh
# Fails unless each Windows executable carries the converter's SSE2 code,
# and the code for the later instruction sets that it picks at run time.
#
#   check-simd.sh ENGINE_LIBRARY.a PROGRAM.exe [...]
#
# The converter's fast scanners compare 16 bytes at once and collect the
# result with pmovmskb (_mm_movemask_epi8). A build without SSE2 code
# generation drops them silently and runs the slow byte-by-byte path, so the
# check looks at machine code, not at build flags:
#
# - the engine library must contain pmovmskb at all;
# - around every pmovmskb in the library, the instructions from three before
#   to three after (within one function) must appear, in that order, in the
#   executable's disassembly. Linking moves code but keeps each function's
#   instructions, and the executable may be stripped, so the check matches
#   instruction names rather than symbols or addresses;
# - pshufb (SSSE3), vpcmpeqb (AVX2, AVX-512) and vpcompressb (AVX-512) must be
#   in the executable wherever the engine library has them.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 ENGINE_LIBRARY.a PROGRAM.exe [...]" >&2
    exit 2
fi

. "$(dirname "$0")/objdump.sh"

library=$1
shift
[ -f "$library" ] || { echo "$0: $library: no such file" >&2; exit 2; }

# Instruction names, one per line; "--" marks where a function or a section
# starts, so that no sequence spans two of them.
mnemonics() {
    "$objdump" -d --no-show-raw-insn "$1" | awk -F'\t' '
        /^Disassembly of section/ || /^[0-9a-f]+ <.*>:$/ { print "--"; next }
        NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ {
            split($2, word, " ")
            if (word[1] != "" && word[1] !~ /^\(bad\)|^\.byte/) print word[1]
        }'
}

windows=$(mktemp)
library_names=$(mktemp)
trap 'rm -f "$windows" "$library_names"' EXIT
mnemonics "$library" >"$library_names"
awk '
    function flush(   i, j, from, to, line) {
        for (i = 1; i <= n; i++) {
            if (name[i] != "pmovmskb") continue
            from = i > 3 ? i - 3 : 1
            to = i + 3 <= n ? i + 3 : n
            line = ""
            for (j = from; j <= to; j++) line = line " " name[j]
            print line " "
        }
        n = 0
    }
    $0 == "--" { flush(); next }
    { name[++n] = $0 }
    END { flush() }' "$library_names" | sort -u >"$windows"

total=$(wc -l <"$windows")
if [ "$total" -eq 0 ]; then
    echo "$library: no SSE2 scanner code (pmovmskb) in the engine: was it built without -msse2?" >&2
    exit 1
fi

status=0
for exe in "$@"; do
    if [ ! -f "$exe" ]; then
        echo "$exe: no such file" >&2
        status=1
        continue
    fi
    # The whole program as one line of instruction names, so that a sequence
    # is found with a plain substring search.
    found=$(mnemonics "$exe" | awk -v list="$windows" '
        { text = text " " $0 }
        END {
            text = text " "
            while ((getline line < list) > 0)
                if (index(text, line) > 0) found++
            print found + 0
        }')
    if [ "$found" -eq "$total" ]; then
        echo "$exe: all $total SSE2 sequences of the engine present"
    else
        echo "$exe: only $found of the engine's $total SSE2 sequences present" >&2
        status=1
    fi
    # The paths chosen at run time: SSSE3's shuffle, AVX2's and AVX-512's
    # byte comparisons and AVX-512's compaction, wherever the engine has them.
    for instruction in pshufb vpcmpeqb vpcompressb; do
        if grep -qx "$instruction" "$library_names" && ! mnemonics "$exe" | grep -qx "$instruction"; then
            echo "$exe: the engine's $instruction code is missing" >&2
            status=1
        fi
    done
done
exit $status
