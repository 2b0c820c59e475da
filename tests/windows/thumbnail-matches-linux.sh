#!/usr/bin/env bash
# The thumbnail a host's browser gets from the DLL (qorfx-render.exe --thumbnail under Wine) must be
# the Linux module's, byte for byte.
# Usage: thumbnail-matches-linux.sh LINUX_RENDER LINUX_MODULE WINDOWS_RENDER WINDOWS_MODULE COMPARE WORK_DIR
#        RUN_WINE...
set -euo pipefail
linuxRender=$1 linuxModule=$2 windowsRender=$3 windowsModule=$4 compare=$5 work=$6
shift 6
if [[ ! -x $linuxRender ]]; then
    echo "FAIL: no Linux renderer at '$linuxRender': build the default preset first" >&2
    exit 1
fi
rm -rf "$work/linux" "$work/windows"
mkdir -p "$work/linux" "$work/windows"
"$linuxRender" --plugin "$linuxModule" --thumbnail "$work/linux/f0001.png"
"$@" "$windowsRender" --plugin "$windowsModule" --thumbnail "$work/windows/f0001.png"
"$@" "$compare" "$work/linux" "$work/windows" 1 0
