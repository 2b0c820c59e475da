#!/usr/bin/env bash
# A night in a VJ's host, shortened: Qor FX Body Mosh and Qor FX Body Key each played live by
# qorfx-live over Megamind.avi in a loop, side by side in a private X server, for MINUTES (default
# 60), while their parameters are flooded over OSC (50 messages a second each), presets switch every
# 20 s and each instance is made again every 30 s, as when a host triggers the clip again. Each show
# prints its resident memory, live GL objects, threads and frame pacing every five minutes (the
# interval is FIGURES seconds, default 300); the two are printed side by side, then compared with
# their first figures after warm-up. A benchmark, not a test: it fails only when a show fails.
# usage: scripts/long-show.sh [MINUTES [FIGURES]]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
every=${2:-300}
if ! [[ $minutes =~ ^[0-9]+([.][0-9]+)?$ && $every =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/long-show.sh [MINUTES [FIGURES]]" >&2
    exit 2
fi
live=${QORFX_LIVE:-build/default/tools/qorfx-live/qorfx-live}
[[ -x $live ]] || { echo "long-show: build $live first (cmake --build --preset default)" >&2; exit 1; }
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 2560x1440x24" "$0" "$@"
fi
clip=build/media/Megamind.avi
[[ -s $clip ]] || ./scripts/fetch-media.sh build/media >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Three looks per module, as a VJ keeps them.
mkdir -p "$work/mosh" "$work/key"
echo '{"module": "QrBm", "parameters": {"Mosh": 1, "Mosh Area": 0, "Block Size": 0.6}}' >"$work/mosh/smear.json"
echo '{"module": "QrBm", "parameters": {"Mosh": 0.5, "Mosh Area": 1, "View": 0}}' >"$work/mosh/person.json"
echo '{"module": "QrBm", "parameters": {"Mosh": 0.8, "Mosh Area": 2, "Keep Face": 0}}' >"$work/mosh/all.json"
echo '{"module": "QrBk", "parameters": {"Output": 0, "Glow": 0.8, "Glow Size": 0.3}}' >"$work/key/glow.json"
echo '{"module": "QrBk", "parameters": {"Output": 2, "Glow": 1, "Beat Pulse": 0.8}}' >"$work/key/silhouette.json"
echo '{"module": "QrBk", "parameters": {"Output": 1, "Glow": 0, "Framing": 2}}' >"$work/key/cutout.json"

seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
# start NAME PLUGIN PRESETS: one show, its OSC port in $work/NAME.port
start() {
    "$live" "$clip" --plugin "build/default/plugin/$2.so" --size 960x540 --no-controls --osc 0 \
        --presets "$work/$3" --seconds "$seconds" --figures "$every" >"$work/$1.out" 2>"$work/$1.err" &
    pids+=($!)
    for _ in $(seq 300); do
        grep -q "listening for OSC" "$work/$1.out" 2>/dev/null && break
        sleep 0.1
    done
    sed -n 's/.*UDP port \([0-9]*\).*/\1/p' "$work/$1.out" >"$work/$1.port"
    [[ -s $work/$1.port ]] || { echo "long-show: the $2 show did not start:" >&2; cat "$work/$1.err" >&2; exit 1; }
}
start mosh QorFxBodyMosh mosh
start key QorFxBodyKey key
shows=("${pids[@]}")

# disturb NAME PARAMETER PRESET...: 50 values a second, a preset every 20 s, a new instance every 30 s
disturb() {
    local name=$1 parameter=$2 port
    shift 2
    port=$(cat "$work/$name.port")
    local presets=("$@") tick=0 value=0
    while kill -0 "${shows[0]}" 2>/dev/null && kill -0 "${shows[1]}" 2>/dev/null; do
        value=$(((value + 7) % 100))
        oscsend 127.0.0.1 "$port" "/qorfx/$parameter" f "0.$value" 2>/dev/null || true
        tick=$((tick + 1))
        if ((tick % 1000 == 0)); then
            oscsend 127.0.0.1 "$port" /qorfx/preset s "${presets[$((tick / 1000 % ${#presets[@]}))]}" 2>/dev/null || true
        fi
        if ((tick % 1500 == 0)); then
            oscsend 127.0.0.1 "$port" /qorfx/reinstantiate 2>/dev/null || true
        fi
        sleep 0.02
    done
}
disturb mosh "Motion Boost" smear person all &
pids+=($!)
disturb key "Glow Hue" glow silhouette cutout &
pids+=($!)

echo "qorfx-live, Qor FX Body Mosh and Qor FX Body Key over $clip at 960x540, $minutes min, figures every $every s:"
status=0
for i in 0 1; do
    wait "${shows[$i]}" || status=$?
done
for name in mosh key; do
    echo
    echo "$([[ $name == mosh ]] && echo "Qor FX Body Mosh" || echo "Qor FX Body Key"):"
    grep -E '^figures: ' "$work/$name.out" | sed 's/^figures: /  /'
    grep -E '^shown ' "$work/$name.out" | sed 's/^/  /'
    echo "  changes taken: $(grep -cE '^osc: ' "$work/$name.out" || true), instances made again: $(grep -c 'instance made again' "$work/$name.out" || true)"
done
if ((status != 0)); then
    echo "long-show: a show failed (exit $status):" >&2
    tail -5 "$work/mosh.err" "$work/key.err" >&2
fi
exit "$status"
