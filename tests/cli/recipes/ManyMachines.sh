#!/bin/bash
# The README's "Many machines" recipes, run on this machine: GNU parallel
# spreads a tree's pages over several morvane-convert processes, with this
# machine (":") standing in for the ssh hosts, once as file arguments and
# once as chunks of a NUL-separated list on standard input. Equal names sit
# in different folders; the text tree must equal that of one -j 1 -r run.
#
#   ManyMachines.sh PATH/TO/morvane-convert
#
# Exit status 77 (skipped) when GNU parallel is not installed.
set -eu
convert=$1
if ! parallel --version 2>/dev/null | grep -q 'GNU parallel'; then
    echo "skipped: GNU parallel is not installed (scripts/setup.sh installs it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for folder in tree tree/a tree/b tree/a/deep "tree/with space"; do
    mkdir -p "$folder"
    printf '<h1>%s</h1><p>index of %s &amp; more</p>' "$folder" "$folder" >"$folder/index.html"
    printf '<p>page of <b>%s</b></p>' "$folder" >"$folder/page.htm"
done
for i in $(seq 1 40); do
    printf '<p>page %d</p>' "$i" >"tree/b/p$i.html"
done
pages=$(find tree -name '*.htm*' | wc -l)

"$convert" -j 1 -q -r -o reference tree
[ "$(find reference -type f | wc -l)" -eq "$pages" ]

# Up to 7 files a process, so that several processes share the tree.
find tree -name '*.htm*' -print0 |
    parallel -0 -X -n 7 -S : --wd . "$convert" -j 1 --base tree -o text
diff -r reference text

find tree -name '*.htm*' -print0 |
    parallel --pipe --recend '\0' -N 7 -S : --wd . "$convert" -j 1 --base tree -o listed -0 --files-from -
diff -r reference listed

echo "GNU parallel recipes: $pages pages, the same text tree as one -j 1 -r run"
