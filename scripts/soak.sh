#!/usr/bin/env bash
# Runs every module under test for MINUTES (default 30) in the default build: several instances
# each, analysers on, random parameter changes, resizes, bypass stretches, de-instantiate and
# instantiate cycles, instances destroyed while their workers are busy. Prints resident memory
# (where it lies, and the heap in use), live GL objects and threads after warm-up and then at least
# every five minutes; exits non-zero when the closed state's resident memory grows by more than
# 1 MB after warm-up, a GL object or a thread outlives its instance, or a call fails.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-30}
if ! [[ $minutes =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: scripts/soak.sh [MINUTES]" >&2
    exit 2
fi

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target qorfx_soak
# llvmpipe draws on the calling thread: its rasteriser threads keep and free scene memory on their
# own time, which moved the closed state's figures by over a megabyte from one to the next.
LP_NUM_THREADS=0 exec build/default/tests/soak/qorfx_soak "$minutes"
