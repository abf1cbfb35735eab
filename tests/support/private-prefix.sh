# Sourced by the test runs that need a Wine prefix of their own
# (tests/e2e/isolated-run.sh, tests/ui/dpi-run.sh).
#
#   private_prefix WINE_RUN PREFIX
#
# makes PREFIX a copy of the headless prefix that WINE_RUN (cmake/wine-run.sh,
# or wine-run32.sh for 32-bit programs) keeps, once, and keeps it for later
# runs. The copy is made under a lock on descriptor 8, which stays held, and
# is used only when complete; it leaves out the shared prefix's run state and
# what other tests left in its temp folders.
private_prefix() {
    _shared=$("$1" --headless-prefix)
    if [ ! -f "$_shared/.wine-run-ready" ]; then
        echo "$(basename "$0"): $_shared is not set up; run through ctest (fixture 'wine')" >&2
        exit 1
    fi
    exec 8>"$2.lock"
    flock 8
    if [ ! -f "$2/.wine-run-ready" ]; then
        rm -rf "$2" "$2.partial"
        cp -a "$_shared" "$2.partial"
        rm -f "$2.partial/.wine-run-users"
        rm -rf "$2.partial"/drive_c/users/*/Temp/*
        mv "$2.partial" "$2"
    fi
}
