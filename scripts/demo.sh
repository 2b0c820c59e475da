#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: qorfx-render puts the datamosh over its
# built-in clip, and the body mosh over a real clip with people (Megamind.avi from Debian's
# opencv-doc examples, fetched into build/media) twice: the room broken up around the people, and
# the people broken up around their live faces; and the body key over the same clip, keyed with a
# halo; each with a contact sheet under out/. Then the clip with music (Hydrogen's TR-808 demo song,
# 125 BPM, rendered by its h2cli): the beat found in the music brings the room back on every bar of
# the body mosh and pulses the body key's silhouette glow, the music put under both.
# Fails unless every file it announces was written.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target qorfx-render QorFxDatamosh QorFxBodyMosh QorFxBodyKey
./scripts/fetch-media.sh build/media
render=./build/default/tools/qorfx-render/qorfx-render

products=(out/demo.mp4 out/demo-sheet.png out/body-mosh.mp4 out/body-mosh-sheet.png
    out/body-mosh-keep-face.mp4 out/body-mosh-keep-face-sheet.png out/body-key/f0001.png out/body-key/f0270.png
    out/body-key-sheet.png out/body-mosh-beat.mp4 out/body-mosh-beat-sheet.png out/body-silhouette.mp4
    out/body-silhouette-sheet.png)
mkdir -p out
rm -rf "${products[@]}" out/body-key
mkdir -p out/body-key

$render -y -o out/demo.mp4 --sheet out/demo-sheet.png
# A keyframe once the clip's black opening is over, then about six seconds of smear around the people.
$render build/media/Megamind.avi --plugin build/default/plugin/QorFxBodyMosh.so --set "Keyframe Every=0.6" \
    --set "Mosh=0.9" --set "Motion Boost=0.7" --press "Keyframe Now@2" -y -o out/body-mosh.mp4 \
    --sheet out/body-mosh-sheet.png
# Only the people break up, while their faces ("Keep Face") and the room stay live.
$render build/media/Megamind.avi --plugin build/default/plugin/QorFxBodyMosh.so --set "Mosh Area=Person" \
    --set "Keyframe Every=1" --set "Mosh=1" --set "Motion Boost=0.7" --press "Keyframe Now@2" -y \
    -o out/body-mosh-keep-face.mp4 --sheet out/body-mosh-keep-face-sheet.png
# The body key: the people cut out over transparency with a halo (PNG pictures keep the alpha).
bodykey=build/default/plugin/QorFxBodyKey.so
$render build/media/Megamind.avi --plugin $bodykey --set "Glow=0.8" --set "Glow Size=0.2" -y \
    -o 'out/body-key/f%04d.png' --sheet out/body-key-sheet.png

# With music: the beat comes from the song, found before the first frame.
music=build/media/tr808-demo.wav
if [[ ! -s $music ]]; then
    h2cli -s /usr/share/hydrogen/data/demo_songs/TR808kit-demo.h2song -o "$music.part.wav" >/dev/null 2>&1
    mv "$music.part.wav" "$music"
fi
# with_music OUT [qorfx-render options]: renders OUT, then puts the song under it
with_music() {
    local out=$1
    shift
    $render build/media/Megamind.avi --beat-from-audio --audio "$music" "$@" -y -o "out/.video-$(basename "$out")"
    ffmpeg -v error -y -i "out/.video-$(basename "$out")" -i "$music" -map 0:v -map 1:a -c:v copy -c:a aac \
        -shortest "$out"
    rm "out/.video-$(basename "$out")"
}
with_music out/body-mosh-beat.mp4 --plugin build/default/plugin/QorFxBodyMosh.so --set "Beat Keyframe=1" \
    --set "Mosh=1" --set "Motion Boost=0.7" --sheet out/body-mosh-beat-sheet.png
with_music out/body-silhouette.mp4 --plugin $bodykey --set "Output=Silhouette" --set "Glow=1" \
    --set "Glow Size=0.3" --set "Glow Hue=0.85" --set "Beat Pulse=0.8" --sheet out/body-silhouette-sheet.png

missing=()
for product in "${products[@]}"; do
    [[ -s $product ]] || missing+=("$product")
done
if ((${#missing[@]} > 0)); then
    echo "demo: missing or empty: ${missing[*]}" >&2
    exit 1
fi
echo
echo "Datamosh:  $PWD/out/demo.mp4, contact sheet $PWD/out/demo-sheet.png (input left, output right)"
echo "Body Mosh: $PWD/out/body-mosh.mp4, contact sheet $PWD/out/body-mosh-sheet.png"
echo "           $PWD/out/body-mosh-keep-face.mp4, contact sheet $PWD/out/body-mosh-keep-face-sheet.png (the faces stay live)"
echo "Body Key:  $PWD/out/body-key/f0001.png ... (with alpha), contact sheet $PWD/out/body-key-sheet.png"
echo "With music: $PWD/out/body-mosh-beat.mp4, contact sheet $PWD/out/body-mosh-beat-sheet.png (a keyframe on every bar)"
echo "           $PWD/out/body-silhouette.mp4, contact sheet $PWD/out/body-silhouette-sheet.png (the glow pulses on the beat)"
