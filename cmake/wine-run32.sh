#!/bin/sh
# Runs a 32-bit Windows program under Wine's 32-bit loader, in a 32-bit
# prefix of its own: wine-run.sh with WINE_RUN_BITS=32 (see there).
WINE_RUN_BITS=32
export WINE_RUN_BITS
exec "$(dirname "$0")/wine-run.sh" "$@"
