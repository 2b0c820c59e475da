#!/usr/bin/env bash
# Renders the built-in clip through a plug-in twice with the same settings, with the Linux build
# and, under Wine, with the Windows build (qorfx-render.exe loading the DLL), and compares the
# frames. The tempo is fixed, so that with "Beat Keyframe" in SETS no wall clock decides a keyframe.
# The Windows run must log no failure of an analysis thread.
# Usage: frames-match-linux.sh LINUX_RENDER LINUX_MODULE WINDOWS_RENDER WINDOWS_MODULE COMPARE WORK_DIR
#        SETS RUN_WINE...   (SETS: extra "Name=value" settings separated by '|', or "")
set -euo pipefail
linuxRender=$1 linuxModule=$2 windowsRender=$3 windowsModule=$4 compare=$5 work=$6 sets=$7
shift 7
frames=120 # the whole built-in clip: two bars, the hard cut
tolerance=2
settings=(--bpm 120 --fast --frames "$frames" -y)
if [[ -n $sets ]]; then
    IFS='|' read -r -a extra <<<"$sets"
    for set in "${extra[@]}"; do
        settings+=(--set "$set")
    done
fi

if [[ ! -x $linuxRender ]]; then
    echo "FAIL: no Linux renderer at '$linuxRender': build the default preset first" >&2
    exit 1
fi
rm -rf "$work/linux" "$work/windows"
mkdir -p "$work/linux" "$work/windows"
"$linuxRender" --plugin "$linuxModule" "${settings[@]}" -o "$work/linux/f%04d.png"
"$@" "$windowsRender" --plugin "$windowsModule" "${settings[@]}" -o "$work/windows/f%04d.png" 2> >(tee "$work/windows.log" >&2)
if grep -qE "cannot start analysis thread|analysis frame skipped" "$work/windows.log"; then
    echo "FAIL: the Windows module's analysis thread failed" >&2
    exit 1
fi
"$@" "$compare" "$work/linux" "$work/windows" "$frames" "$tolerance"
