#!/usr/bin/env bash
# Copies the three frei0r filter modules of a build into the folder frei0r hosts search for the
# user (FFmpeg, MLT's melt, Kdenlive, Shotcut and GStreamer all look in ~/.frei0r-1/lib/).
# Usage: scripts/install-frei0r.sh [BUILD_DIR [FOLDER]]   (defaults: build/default, ~/.frei0r-1/lib)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
folder=${2:-$HOME/.frei0r-1/lib}
modules=("$build"/frei0r/qorfx_datamosh.so "$build"/frei0r/qorfx_body_mosh.so "$build"/frei0r/qorfx_body_key.so)
for module in "${modules[@]}"; do
    [[ -f $module ]] || { echo "install-frei0r: no $module: build first (./scripts/demo.sh)" >&2; exit 1; }
done
mkdir -p "$folder"
install -m 0644 "${modules[@]}" "$folder/"
echo "installed into $folder: ${modules[*]##*/}"
# GStreamer keeps a registry of the plug-ins it has seen; a module it saw fail before is skipped.
echo "GStreamer: gst-inspect-1.0 frei0r-filter-qor-fx-datamosh should list it (else: rm ~/.cache/gstreamer-1.0/registry.*.bin)"
