# shellcheck shell=bash
# Sourced by the scripts that configure and build trees (test.sh, start.sh,
# screenshots.sh, bench/run.sh, bench/lib/timing.sh).
#
#   quiet_run LOG COMMAND [ARG...]
#
# runs COMMAND with its output in LOG (replaced), and prints nothing when it
# succeeds. When it fails, it prints the first error line of LOG and the end
# of LOG (the last MORVANE_LOG_LINES lines, 60 by default) to standard error,
# so that the failure shows with its context, and returns COMMAND's status.
quiet_run() {
    local log=$1 status=0 lines=${MORVANE_LOG_LINES:-60} first
    shift
    mkdir -p "$(dirname "$log")"
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] && return 0
    {
        echo "$(basename "$0"): failed with status $status: $*"
        # A compiler's first error can scroll out of the end of a long log.
        first=$(grep -m1 -nE 'error|Error' "$log" || true)
        [ -z "$first" ] || echo "first error, line $first"
        echo "---- last $lines lines of $log"
        tail -n "$lines" "$log"
        echo "----"
    } >&2
    return "$status"
}
