#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: qorfx-render puts the plug-in over its
# built-in clip and writes a video and a contact sheet under out/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target qorfx-render
mkdir -p out
./build/default/tools/qorfx-render/qorfx-render -y -o out/demo.mp4 --sheet out/demo-sheet.png
echo
echo "Video:         $PWD/out/demo.mp4"
echo "Contact sheet: $PWD/out/demo-sheet.png (input left, output right)"
