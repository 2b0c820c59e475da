#!/usr/bin/env bash
# Runs a command with Wine set up for our tests: a private Wine prefix, no Mono/Gecko installers
# (they would wait for a click), and a private virtual X server for WGL (Mesa llvmpipe through GLX).
# Usage: run-wine.sh WINE PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/wine-environment.sh"
shift 2
mkdir -p "$(dirname "$WINEPREFIX")"
# Wine is waited for before the X server goes, so that no Wine process loses its display mid-run.
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    bash -c 'status=0; "$WINE" "$@" || status=$?; "$WINESERVER" -w || true; exit $status' run-wine "$@"
