#!/bin/sh
# Runs one fault case of the command-line tests in the current folder:
#
#   OLD=text run.sh SETUP CONVERT ARGS OUTPUT_FOLDER GOOD_OUTPUT [INTACT...]
#
# Sources SETUP (which may use $OLD, an earlier result), keeps copies of the
# INTACT files, runs CONVERT with ARGS split at spaces, and leaves what the
# test checks in files, since a private mount namespace and its mounts end
# with this shell:
#   .stderr   the program's standard error
#   .exit     its exit status, when not 0
#   .changed  the INTACT files that changed or are gone, one a line
#   .good     the good task's output, read from GOOD_OUTPUT
#   .listing  the names in OUTPUT_FOLDER
set -e
setup=$1
convert=$2
args=$3
output_folder=$4
good_output=$5
shift 5

# The case's own setup, one of the scripts beside this one.
# shellcheck source=/dev/null
. "$setup"

mkdir .keep
for name in "$@"; do
    cp "$name" ".keep/$(echo "$name" | tr / _)"
done
# ARGS is split into the program's arguments on purpose.
# shellcheck disable=SC2086
{ "$convert" $args 2>.stderr || echo $? >.exit; }
for name in "$@"; do
    cmp -s "$name" ".keep/$(echo "$name" | tr / _)" || echo "$name" >>.changed
done
cat "$good_output" >.good 2>/dev/null || true
ls -a "$output_folder" >.listing 2>/dev/null || true
