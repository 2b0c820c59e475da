#!/usr/bin/env bash
# Renders the built-in clip through the plug-in twice with the same settings, with the Linux build
# and, under Wine, with the Windows build (qorfx-render.exe loading QorFxDatamosh.dll), and compares
# the frames. Keyframes come on the bar of a fixed tempo, so that no wall clock decides one.
# Usage: frames-match-linux.sh LINUX_RENDER WINDOWS_RENDER WINDOWS_MODULE COMPARE WORK_DIR RUN_WINE...
set -euo pipefail
linuxRender=$1 windowsRender=$2 windowsModule=$3 compare=$4 work=$5
shift 5
frames=120 # the whole built-in clip: two bars, the hard cut
tolerance=2
settings=(--bpm 120 --set "Beat Keyframe=1" --fast --frames "$frames" -y)

if [[ ! -x $linuxRender ]]; then
    echo "FAIL: no Linux renderer at '$linuxRender': build the default preset first" >&2
    exit 1
fi
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
"$linuxRender" "${settings[@]}" -o "$work/linux/f%04d.png"
"$@" "$windowsRender" --plugin "$windowsModule" "${settings[@]}" -o "$work/windows/f%04d.png"
"$@" "$compare" "$work/linux" "$work/windows" "$frames" "$tolerance"
