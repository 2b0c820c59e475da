#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback interface up, and
# multicast routed to it: programs that announce themselves on every interface (Ableton Link) find
# each other there, and nothing reaches the machine's own network.
set -euo pipefail
user=()
[[ $(id -u) -eq 0 ]] || user=(--map-root-user)
exec unshare --net "${user[@]}" bash -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec "$@"' \
    in-private-network "$@"
