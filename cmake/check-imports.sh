#!/bin/sh
# Lists the DLLs a Windows executable imports and fails when one of them is
# not part of Windows itself: the program must run from a bare copy of the
# .exe, so the C++ runtime, libgcc and winpthreads have to be linked in
# statically.
#
#   check-imports.sh PROGRAM.exe [...]
set -eu

if [ $# -eq 0 ]; then
    echo "usage: $0 PROGRAM.exe [...]" >&2
    exit 2
fi

. "$(dirname "$0")/objdump.sh"

# DLLs every supported Windows version ships in its system folder.
system_dlls='
advapi32.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll hhctrl.ocx
imm32.dll kernel32.dll msimg32.dll msvcrt.dll ole32.dll oleacc.dll
oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll
winmm.dll ws2_32.dll
'

status=0
for exe in "$@"; do
    if ! dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); then
        echo "$exe: cannot read its imports" >&2
        status=1
        continue
    fi
    if [ -z "$dlls" ]; then
        echo "$exe: no imports found" >&2
        status=1
        continue
    fi
    for dll in $dlls; do
        lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
        case " $(echo $system_dlls) " in
        *" $lower "*) echo "$exe: $dll" ;;
        *)
            echo "$exe: $dll  <- not a system DLL" >&2
            status=1
            ;;
        esac
    done
done
exit $status
