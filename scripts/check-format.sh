#!/bin/bash
# Checks that the C++ sources are formatted as .clang-format says.
#
#   scripts/check-format.sh              lists the files clang-format would
#                                        change; fails when there is one
#   scripts/check-format.sh --fix        formats those files in place
#   scripts/check-format.sh [--fix] FILE...   the same for these files only
#
#   CLANG_FORMAT   the clang-format to run (default: clang-format)
#
# The files are the tracked *.cpp, *.h, *.inc, *.c and *.hpp files, except
# generated ones: a file whose first line says "do not edit" is rewritten by
# its generator (converter/tools/make_tables.py writes converter/*.inc), so
# its layout is the generator's. A region that must keep its hand-made
# layout (an aligned table) is kept between // clang-format off and on.
#
# Exit status: 0 when every file is formatted (or, with --fix, has been),
# 1 when some are not, 2 when clang-format is missing or fails on a file.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = --fix ]; then
    fix=1
    shift
fi
case ${1:-} in
-*)
    echo "usage: $0 [--fix] [FILE...]" >&2
    exit 2
    ;;
esac

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "check-format: $clang_format not found (scripts/setup.sh installs it)" >&2
    exit 2
fi

if [ $# -gt 0 ]; then
    files=("$@")
elif [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.inc' '*.c' '*.hpp')
else
    mapfile -t files < <(find . -path ./build -prune -o -path ./dist -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' -o -name '*.hpp' \) -print |
        sed 's|^\./||' | sort)
fi

checked=0
unformatted=()
for file in "${files[@]}"; do
    if [ ! -f "$file" ]; then
        # A tracked file deleted but not yet committed; a named one is a mistake.
        [ $# -eq 0 ] && continue
        echo "check-format: $file: no such file" >&2
        exit 2
    fi
    if head -n 1 "$file" | grep -qi 'do not edit'; then
        continue
    fi
    checked=$((checked + 1))
    # --dry-run prints what it would change; only the verdict matters here.
    if "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        continue
    fi
    # Tell a file that needs formatting from one clang-format cannot read.
    if ! "$clang_format" "$file" >/dev/null; then
        echo "check-format: $clang_format failed on $file" >&2
        exit 2
    fi
    unformatted+=("$file")
done

if [ ${#unformatted[@]} -eq 0 ]; then
    echo "check-format: all $checked files are formatted"
    exit 0
fi
if [ "$fix" = 1 ]; then
    "$clang_format" -i "${unformatted[@]}"
    printf 'formatted: %s\n' "${unformatted[@]}"
    echo "check-format: formatted ${#unformatted[@]} of $checked files"
    exit 0
fi
printf 'not formatted: %s\n' "${unformatted[@]}"
echo "check-format: ${#unformatted[@]} of $checked files are not formatted; scripts/check-format.sh --fix formats them" >&2
exit 1
