#!/usr/bin/env bash
# Runs a console program under Wine without a display, for tests that call one many times: the Wine
# server stays a minute after its last client, so the next call finds it running (--stop ends it,
# once those tests are done, so that later Wine runs need not wait for it). With --cpu
# MODEL the program runs on that CPU as user-mode QEMU emulates it; Wine's loader then stays in the
# emulated process instead of starting itself again natively (WINELOADERNOEXEC).
# Usage: wine-console.sh WINE PREFIX [--cpu MODEL] PROGRAM [ARGUMENTS...]
#        wine-console.sh WINE PREFIX --stop
set -euo pipefail
source "$(dirname "$0")/wine-environment.sh"
shift 2
if [[ ${1:-} == --stop ]]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    exit 0
fi
# Refused, harmlessly, while a server runs. Wine's services, which start with the server, keep the
# standard handles of the process that started them: a first process without any starts them, so
# that the program's output ends when it does.
if "$WINESERVER" -p60 </dev/null >/dev/null 2>&1; then
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
fi
if [[ ${1:-} == --cpu ]]; then
    cpu=$2
    shift 2
    WINELOADERNOEXEC=1 exec qemu-x86_64 -cpu "$cpu" "$WINE" "$@"
fi
exec "$WINE" "$@"
