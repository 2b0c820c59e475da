#!/usr/bin/env bash
# Frame pacing of qorfx-live: the datamosh over the built-in clip at 1280x720, shown twice for the
# given time (default a minute each): once undisturbed, once while OSC messages (50 a second) and key
# presses (2 a second) keep coming, so a render loop that waited on them would show it. Prints the
# frames shown per second and the longest gap between two frames of each, and the control window's
# share of the time.
# Runs in a private X server (Xvfb) unless DISPLAY is set; usage: scripts/live-pacing.sh [SECONDS]
# (QORFX_LIVE names another qorfx-live build to measure; extra options for it go in QORFX_LIVE_OPTIONS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
live=${QORFX_LIVE:-build/default/tools/qorfx-live/qorfx-live}
read -r -a extra <<<"${QORFX_LIVE_OPTIONS:-}"
[[ -x $live ]] || { echo "live-pacing: build $live first (cmake --build --preset default)" >&2; exit 1; }
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT

# show LABEL [disturb]
show() {
    "$live" --size 1280x720 --seconds "$seconds" --osc 0 "${extra[@]}" >"$out" &
    local live_pid=$! sender=
    for _ in $(seq 200); do
        grep -q "listening for OSC" "$out" && break
        sleep 0.1
    done
    if [[ ${2:-} == disturb ]]; then
        local port
        port=$(sed -n 's/.*UDP port \([0-9]*\).*/\1/p' "$out")
        xdotool search --sync --onlyvisible --name '^qorfx-live$' windowfocus --sync >/dev/null 2>&1 || true
        (
            value=0
            while kill -0 "$live_pid" 2>/dev/null; do
                for _ in $(seq 25); do
                    value=$(((value + 7) % 100))
                    oscsend 127.0.0.1 "$port" /qorfx/Scanlines f "0.$value" 2>/dev/null || true
                    sleep 0.02
                done
                xdotool key Tab Up >/dev/null 2>&1 || true
            done
        ) &
        sender=$!
    fi
    wait "$live_pid"
    [[ -z $sender ]] || { kill "$sender" 2>/dev/null || true; wait "$sender" 2>/dev/null || true; }
    printf '%-28s %s (%s changes taken)\n' "$1:" "$(grep -E '^shown ' "$out")" "$(grep -cE '^(osc|key): ' "$out" || true)"
    grep -E '^control window: ' "$out" | sed 's/^/                             /' || true
}

echo "qorfx-live, datamosh over the built-in clip at 1280x720, ${seconds} s each:"
show "undisturbed"
show "with OSC and keys streaming" disturb
