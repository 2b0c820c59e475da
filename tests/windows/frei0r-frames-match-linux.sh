#!/usr/bin/env bash
# Renders the built-in clip through a frei0r module with our frei0r host twice with the same
# settings, with the Linux build and, under Wine, with the Windows build (the host's .exe loading
# the DLL), and compares the frames. The Windows run must log no failure of an analysis thread.
# Usage: frei0r-frames-match-linux.sh LINUX_HOST LINUX_MODULE WINDOWS_HOST WINDOWS_MODULE COMPARE
#        WORK_DIR SETS RUN_WINE...   (SETS: "Name=value" settings separated by '|', or "")
set -euo pipefail
linuxHost=$1 linuxModule=$2 windowsHost=$3 windowsModule=$4 compare=$5 work=$6 sets=$7
shift 7
frames=90 # past the built-in clip's hard cut
tolerance=2
settings=()
if [[ -n $sets ]]; then
    IFS='|' read -r -a settings <<<"$sets"
fi

if [[ ! -x $linuxHost || ! -f $linuxModule ]]; then
    echo "FAIL: no Linux frei0r host or module at '$linuxHost', '$linuxModule': build the default preset first" >&2
    exit 1
fi
rm -rf "$work/linux" "$work/windows"
mkdir -p "$work/linux" "$work/windows"
"$linuxHost" "$linuxModule" "$work/linux/f%04d.png" "$frames" "${settings[@]}"
"$@" "$windowsHost" "$windowsModule" "$work/windows/f%04d.png" "$frames" "${settings[@]}" \
    2> >(tee "$work/windows.log" >&2)
if grep -qE "cannot start analysis thread|analysis frame skipped|no OpenGL" "$work/windows.log"; then
    echo "FAIL: the Windows module could not draw or analyse" >&2
    exit 1
fi
"$@" "$compare" "$work/linux" "$work/windows" "$frames" "$tolerance"
