# Sourced by the checks of built Windows programs: sets `objdump` to the
# first objdump that reads PE files, or exits 2 when there is none.
objdump=
for tool in x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump objdump; do
    if command -v "$tool" >/dev/null 2>&1; then
        objdump=$tool
        break
    fi
done
if [ -z "$objdump" ]; then
    echo "$0: no objdump found" >&2
    exit 2
fi
