#!/usr/bin/env bash
# What a frame of the datamosh costs through FFmpeg's frei0r filter at 1080p, and what of it is the
# frei0r adapter's own (the picture turned to premultiplied rows, uploaded, read back and turned
# back): FFmpeg decoding and encoding a lossless clip alone, then through the frei0r module with
# "Mix" 0 (the adapter and the effect's copy pass) and with the effect, against qorfx-render
# rendering the same clip through the FFGL module. Wall-clock milliseconds per frame, the best of
# three runs each; ratios are of one run of this script. Needs a default build.
# Usage: scripts/frei0r-bench.sh [FRAMES]   (default 90)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-90}
build=build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -x $build/tools/qorfx-render/qorfx-render && -f $build/frei0r/qorfx_datamosh.so ]] ||
    { echo "frei0r-bench: build the default preset first (./scripts/demo.sh)" >&2; exit 1; }
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -frames:v "$frames" -c:v ffv1 -pix_fmt bgr0 \
    "$work/clip.avi"
export FREI0R_PATH=$build/frei0r

# best MILLISECONDS-PER-FRAME of three runs of the command
best() {
    local fastest=""
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000000))
        [[ -z $fastest || $ms -lt $fastest ]] && fastest=$ms
    done
    awk -v t="$fastest" -v n="$frames" 'BEGIN { printf "%.2f", t / n }'
}

encode=(-c:v ffv1 -pix_fmt bgra -y)
alone=$(best ffmpeg -v error -i "$work/clip.avi" "${encode[@]}" "$work/alone.mkv")
bypass=$(best ffmpeg -v error -i "$work/clip.avi" \
    -vf "frei0r=filter_name=qorfx_datamosh:filter_params=0.75|0.35|n|n|0.35|0.3|0.4|0.35|0" "${encode[@]}" \
    "$work/bypass.mkv")
effect=$(best ffmpeg -v error -i "$work/clip.avi" -vf "frei0r=filter_name=qorfx_datamosh" "${encode[@]}" \
    "$work/effect.mkv")
render=$(best "$build/tools/qorfx-render/qorfx-render" "$work/clip.avi" --plugin "$build/plugin/QorFxDatamosh.so" \
    --codec ffv1 -y -o "$work/render.mkv")

awk -v alone="$alone" -v bypass="$bypass" -v effect="$effect" -v render="$render" 'BEGIN {
    printf "Qor FX Datamosh at 1920x1080, ms per frame (best of three), FFmpeg decoding and encoding FFV1:\n"
    printf "  FFmpeg alone                      %7.2f\n", alone
    printf "  FFmpeg, frei0r module, \"Mix\" 0    %7.2f   the adapter and the copy pass: %.2f\n", bypass, bypass - alone
    printf "  FFmpeg, frei0r module             %7.2f   the effect beyond it: %.2f\n", effect, effect - bypass
    printf "  qorfx-render, FFGL module         %7.2f\n", render
    printf "share of the adapter in a frame through FFmpeg: %.0f %%; FFmpeg with the frei0r module / qorfx-render: %.2fx\n",
        100 * (bypass - alone) / effect, effect / render
}'
