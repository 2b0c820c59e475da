#!/usr/bin/env bash
# Frame pacing of qorfx-live: the datamosh over the built-in clip at 1280x720, shown for the given
# time (default a minute each): once undisturbed, once while OSC messages (50 a second) and key
# presses (2 a second) keep coming, and once under a flood of MIDI (a mapped knob's values, 5000 a
# second, QORFX_MIDI_RATE for another rate) from the tests' MIDI peer over a JACK server of its own
# on the dummy back end, so a render loop that waited on any of them would show it. Prints the frames
# shown per second and the longest gap between two frames of each, and the control window's share of
# the time.
# On a machine shared with other work, QORFX_PACING_ROUNDS=N splits each show's time into N rounds,
# the three taking turns, so that the others' load falls on each alike; the figures are then over
# all rounds, with each show's frame rate against the undisturbed one's.
# Runs in a private X server (Xvfb) unless DISPLAY is set; usage: scripts/live-pacing.sh [SECONDS]
# (QORFX_LIVE names another qorfx-live build to measure; extra options for it go in QORFX_LIVE_OPTIONS;
# the MIDI run needs jackd and the peer, build/default/tests/tools/qorfx-live/qorfx_midi_peer)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${QORFX_PACING_ROUNDS:-1}
seconds=$(((${1:-60} + rounds - 1) / rounds))
live=${QORFX_LIVE:-build/default/tools/qorfx-live/qorfx-live}
peer=${QORFX_MIDI_PEER:-build/default/tests/tools/qorfx-live/qorfx_midi_peer}
midi_rate=${QORFX_MIDI_RATE:-5000}
read -r -a extra <<<"${QORFX_LIVE_OPTIONS:-}"
[[ -x $live ]] || { echo "live-pacing: build $live first (cmake --build --preset default)" >&2; exit 1; }
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

work=$(mktemp -d)
out=$work/live.out
jack_pid=
peer_pid=
finish() {
    exec 3>&- 2>/dev/null || true
    [[ -z $peer_pid ]] || kill "$peer_pid" 2>/dev/null || true
    [[ -z $jack_pid ]] || { kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap finish EXIT

# A JACK server of this run's own (no sound hardware) and the peer on it, its commands on fd 3;
# prints the options that take its port.
start_midi_peer() {
    export JACK_DEFAULT_SERVER=qorfx-pacing-$$ JACK_NO_START_SERVER=1
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >/dev/null 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
        jack_lsp >/dev/null 2>&1 && break
        sleep 0.1
    done
    mkfifo "$work/peer.in"
    "$peer" "qorfx-pacing-peer-$$" <"$work/peer.in" >"$work/peer.out" &
    peer_pid=$!
    exec 3>"$work/peer.in"
    for _ in $(seq 100); do
        grep -q "peer: ready" "$work/peer.out" && break
        sleep 0.1
    done
    echo '{"module": "QrDm", "controls": [{"parameter": "Scanlines", "channel": 1, "cc": 7}]}' >"$work/midi-map.json"
}

declare -A frames=() shown_seconds=() longest=() changes=()

# show LABEL [disturb|midi]: one round of SECONDS, added to LABEL's figures
show() {
    local args=(--size 1280x720 --seconds "$seconds" --osc 0)
    [[ ${2:-} != midi ]] || args+=(--midi "qorfx-pacing-peer-$$:out" --midi-map "$work/midi-map.json")
    "$live" "${args[@]}" "${extra[@]}" >"$out" &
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
    if [[ ${2:-} == midi ]]; then
        echo "flood 1 7 $midi_rate $seconds" >&3
    fi
    wait "$live_pid"
    [[ -z $sender ]] || { kill "$sender" 2>/dev/null || true; wait "$sender" 2>/dev/null || true; }
    local line
    line=$(grep -E '^shown ' "$out")
    if ((rounds == 1)); then
        printf '%-28s %s (%s changes taken)\n' "$1:" "$line" "$(grep -cE '^(osc|key|midi): ' "$out" || true)"
        grep -E '^control window: ' "$out" | sed 's/^/                             /' || true
    fi
    read -r n s gap < <(sed -n 's/^shown \([0-9]*\) frames in \([0-9.]*\) s: .*longest gap \([0-9.]*\) ms$/\1 \2 \3/p' <<<"$line")
    frames[$1]=$((${frames[$1]:-0} + n))
    shown_seconds[$1]=$(awk -v a="${shown_seconds[$1]:-0}" -v b="$s" 'BEGIN { print a + b }')
    longest[$1]=$(awk -v a="${longest[$1]:-0}" -v b="$gap" 'BEGIN { print (b > a ? b : a) }')
    changes[$1]=$((${changes[$1]:-0} + $(grep -cE '^(osc|key|midi): ' "$out" || true)))
}

labels=("undisturbed" "with OSC and keys streaming")
midi=no
if command -v jackd >/dev/null && [[ -x $peer ]]; then
    start_midi_peer
    labels+=("with a MIDI flood (${midi_rate}/s)")
    midi=yes
else
    echo "live-pacing: no MIDI run (needs jackd and $peer)" >&2
fi
echo "qorfx-live, datamosh over the built-in clip at 1280x720, $((seconds * rounds)) s each$( ((rounds == 1)) || echo " in $rounds rounds taking turns"):"
for _ in $(seq "$rounds"); do
    show "undisturbed"
    show "with OSC and keys streaming" disturb
    [[ $midi == no ]] || show "with a MIDI flood (${midi_rate}/s)" midi
done
if ((rounds > 1)); then
    base=$(awk -v n="${frames[undisturbed]}" -v s="${shown_seconds[undisturbed]}" 'BEGIN { print n / s }')
    for label in "${labels[@]}"; do
        awk -v l="$label:" -v n="${frames[$label]}" -v s="${shown_seconds[$label]}" -v g="${longest[$label]}" \
            -v c="${changes[$label]}" -v b="$base" 'BEGIN {
                printf "%-32s %.1f frames per second (%.2f of undisturbed), longest gap %.1f ms (%d changes taken)\n",
                    l, n / s, n / s / b, g, c }'
    done
fi
