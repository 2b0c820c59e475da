#!/usr/bin/env bash
# Runs a console program under Wine without a display, for tests that call one many times: the Wine
# server stays ten seconds after its last client, so the next call finds it running. With --cpu
# MODEL the program runs on that CPU as user-mode QEMU emulates it; Wine's loader then stays in the
# emulated process instead of starting itself again natively (WINELOADERNOEXEC).
# Usage: wine-console.sh WINE PREFIX [--cpu MODEL] PROGRAM [ARGUMENTS...]
set -euo pipefail
export WINE=$1 WINEPREFIX=$2
shift 2
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$WINE")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo wineserver)
export WINESERVER=$wineserver
# Refused, harmlessly, while a server runs.
"$WINESERVER" -p10 >/dev/null 2>&1 || true
if [[ ${1:-} == --cpu ]]; then
    cpu=$2
    shift 2
    WINELOADERNOEXEC=1 exec qemu-x86_64 -cpu "$cpu" "$WINE" "$@"
fi
exec "$WINE" "$@"
