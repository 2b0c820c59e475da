#!/usr/bin/env bash
# Fetches the real pictures and clips the tests and the demo use, from Debian's packages, into a
# cache folder (default build/media): astronaut.png (python3-skimage) and Megamind.avi
# (opencv-doc), each checked by sha256, plus a few frames of the clip as PNG. Safe to run again:
# what is already there and correct is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/build/media}
mkdir -p "$cache"

# fetch PACKAGE MEMBER NAME SHA256
fetch() {
    local package=$1 member=$2 name=$3 sha=$4 target=$cache/$3
    if [[ -f $target ]] && echo "$sha  $target" | sha256sum --check --status; then
        return 0
    fi
    local tmp
    tmp=$(mktemp -d "$cache/fetch.XXXXXX")
    trap 'rm -rf "$tmp"' RETURN
    if ! (cd "$tmp" && apt-get download -qq -o APT::Sandbox::User=root "$package" >/dev/null 2>"$tmp/apt.log"); then
        echo "fetch-media: cannot download $package: $(tail -n 1 "$tmp/apt.log")" >&2
        return 1
    fi
    dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$tmp" "$member"
    if ! echo "$sha  $tmp/$member" | sha256sum --check --status; then
        echo "fetch-media: $name from $package does not have the expected sha256" >&2
        return 1
    fi
    mv "$tmp/$member" "$target.part"
    mv "$target.part" "$target"
}

fetch python3-skimage=0.19.3-8 ./usr/lib/python3/dist-packages/skimage/data/astronaut.png astronaut.png \
    88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5
fetch opencv-doc=4.6.0+dfsg-12 ./usr/share/doc/opencv-doc/examples/data/Megamind.avi Megamind.avi \
    0057387cb7e75c8fd1663b62cfdc51fa53f527795d0fe3c1fea2fd159d3130b5

# Stills of the clip: a woman at a table (3 s) and a close-up face (9 s).
for second in 3 9; do
    frame=$cache/megamind-$second.png
    if [[ ! -f $frame || $frame -ot $cache/Megamind.avi ]]; then
        ffmpeg -v error -y -ss "$second" -i "$cache/Megamind.avi" -frames:v 1 "$frame.part.png"
        mv "$frame.part.png" "$frame"
    fi
done
echo "media: $cache"
