#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job on its built-in default.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/default/tools/qorfx-info
