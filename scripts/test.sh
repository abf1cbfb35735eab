#!/bin/bash
# Builds Morvane and runs every test: the native tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, short fuzz runs, the
# Windows tests under Wine (headless) on the 64-bit build and again on the
# 32-bit build that ships (Wine's 32-bit loader, a 32-bit prefix), the
# imports of the 32-bit programs and the converter's SSE2 code in them, and
# the release package, unpacked and run under 32-bit Wine.
#
#   scripts/test.sh                     everything
#   MORVANE_FUZZ_SECONDS=300 scripts/test.sh   longer fuzz runs
#   MORVANE_CHECK_FORMAT=0 scripts/test.sh     skips the C++ formatting check
set -u
cd "$(dirname "$0")/.."
root=$PWD

./scripts/setup.sh || { echo "test: could not install the build tools" >&2; exit 1; }

jobs=${MORVANE_JOBS:-2}
total_passed=0
total_failed=0
failed_steps=()

# shellcheck source=scripts/quiet-run.sh
. scripts/quiet-run.sh

# Configures and builds one tree, quietly; a failure shows the end of its
# log (DIR.configure.log or DIR.build.log) and counts as one failed step.
build() {
    local name=$1 dir=$2
    shift 2
    echo "== $name: configure and build ($dir)"
    quiet_run "$dir.configure.log" cmake -S . -B "$dir" "$@" &&
        quiet_run "$dir.build.log" cmake --build "$dir" -j"$jobs"
}

# Runs ctest in a tree and adds its counts to the totals.
run_ctest() {
    local name=$1 dir=$2
    shift 2
    echo "== $name: tests"
    local log="$dir/ctest.log"
    (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") 2>&1 | tee "$log" | grep -vE "^ *Start |^Test project"
    local summary
    summary=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -1)
    if [ -z "$summary" ]; then
        step_failed "$name (no test ran)"
        return
    fi
    local failed_count total_count
    failed_count=$(echo "$summary" | sed -E 's/.*, ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total_count=$(echo "$summary" | sed -E 's/.*failed out of ([0-9]+).*/\1/')
    total_passed=$((total_passed + total_count - failed_count))
    total_failed=$((total_failed + failed_count))
    [ "$failed_count" -eq 0 ] || failed_steps+=("$name")
}

step_failed() {
    total_failed=$((total_failed + 1))
    failed_steps+=("$1")
}

step_passed() {
    total_passed=$((total_passed + 1))
}

mkdir -p build

# The C++ sources must be formatted as .clang-format says
# (scripts/check-format.sh --fix formats them).
if [ "${MORVANE_CHECK_FORMAT:-1}" = 1 ]; then
    echo "== format: scripts/check-format.sh"
    if scripts/check-format.sh; then step_passed; else step_failed "format check"; fi
fi

if build native build/native -DCMAKE_BUILD_TYPE=Release; then
    run_ctest native build/native
else
    step_failed "native build"
fi

if build sanitizers build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON; then
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest sanitizers build/sanitize
else
    step_failed "sanitizer build"
fi

if [ -f fuzz/CMakeLists.txt ]; then
    if build fuzz build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; then
        run_ctest fuzz build/fuzz -L fuzz
    else
        step_failed "fuzz build"
    fi
fi

if build win64 build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release; then
    run_ctest win64 build/win64 -j1
else
    step_failed "win64 build"
fi

if build win32 build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release; then
    # The same Windows tests on the programs users get.
    run_ctest win32 build/win32 -j1
    for exe in build/win32/Morvane.exe build/win32/cli/morvane-convert.exe; do
        [ -f "$exe" ] || continue
        echo "== win32: imports of $exe"
        if cmake/check-imports.sh "$exe"; then step_passed; else step_failed "imports of $exe"; fi
    done
    # The shipped 32-bit programs must run the converter's SSE2 scanners, and
    # carry the code for the later instruction sets it picks at run time.
    for exe in build/win32/Morvane.exe build/win32/cli/morvane-convert.exe; do
        echo "== win32: SSE2 converter code in $exe"
        if cmake/check-simd.sh build/win32/converter/libmorvane_converter.a "$exe"; then
            step_passed
        else
            step_failed "SSE2 converter code in $exe"
        fi
    done
    # The release package from the same build tree: its contents, and its
    # programs unpacked and run as a user would.
    echo "== package: scripts/package.sh and its check"
    if zip=$(MORVANE_PACKAGE_BUILD=build/win32 scripts/package.sh 2>build/package.log) &&
        python3 tests/package/check-package.py --run cmake/wine-run32.sh \
            --driver build/win32/tests/e2e/e2e_tests.exe "$zip"; then
        step_passed
    else
        cat build/package.log
        step_failed "release package"
    fi
else
    step_failed "win32 build"
fi

echo
if [ ${#failed_steps[@]} -gt 0 ]; then
    echo "Failed: ${failed_steps[*]}"
fi
echo "tests: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
