#!/usr/bin/env bash
# fetch-media.sh as a newcomer runs it: from an empty folder with a relative cache folder, again
# with nothing to download, with apt unable to find the package, and with an unknown name.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/fetch-media.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# An apt that knows no package at all: what apt says must reach the message.
mkdir -p "$work/apt-lists/partial"
cat >"$work/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$work/no-sources";
Dir::State::lists "$work/apt-lists";
CONF

mkdir "$work/newcomer"
cd "$work/newcomer"
if ! "$script" media astronaut.png >out.log 2>&1; then
    fail "relative cache folder: $(cat out.log)"
elif ! echo "88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5  media/astronaut.png" |
    sha256sum --check --status; then
    fail "relative cache folder: media/astronaut.png missing or wrong"
elif compgen -G "media/fetch.*" >/dev/null; then
    fail "relative cache folder: a temporary download folder was left behind"
fi

# Already there and correct: kept, so even an apt without packages succeeds.
if ! APT_CONFIG=$work/apt.conf "$script" media astronaut.png >out.log 2>&1; then
    fail "second run downloaded again: $(cat out.log)"
fi

APT_CONFIG=$work/apt.conf "$script" other astronaut.png >out.log 2>&1
status=$?
if ((status == 0)); then
    fail "apt failure reported as success"
elif ! grep -q "cannot download python3-skimage" out.log || ! grep -q "E: .*python3-skimage" out.log; then
    fail "apt failure does not say what apt said: $(cat out.log)"
fi
[[ -e other/astronaut.png ]] && fail "apt failure left a picture behind"

"$script" media nothing.png >out.log 2>&1
status=$?
((status == 2)) || fail "unknown name: exit $status, not 2"
grep -q "unknown media: nothing.png" out.log || fail "unknown name not named: $(cat out.log)"

((failures == 0))
