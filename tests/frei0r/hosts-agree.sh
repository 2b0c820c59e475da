#!/usr/bin/env bash
# The three frei0r modules through the real hosts (FFmpeg, MLT's melt, GStreamer's gst-launch-1.0)
# against qorfx-render with the FFGL modules, on the same lossless clips: equal frames, settings from
# each host's command line, the counted clock where FFmpeg passes no time, and MLT's metadata.
# Usage: hosts-agree.sh RENDER FFGL_DIR FREI0R_DIR MEDIA_DIR WORK_DIR
set -euo pipefail
render=$1 ffgl=$2 modules=$3 media=$4 work=$5
export FREI0R_PATH=$modules
export GST_REGISTRY=$work/gst-registry.bin
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
# RGB without alpha and without audio, so that every host decodes the same bytes, in AVI, whose
# timestamps count frames (Matroska's round to milliseconds, which the body mosh's easing tells
# from the hosts that count frames): FFmpeg's moving test pattern, the first 20 frames of
# Megamind.avi (a man in close-up), and the pattern 720 wide, where FFmpeg passes no usable time.
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 30 -c:v ffv1 -pix_fmt bgr0 "$work/pattern.avi"
ffmpeg -v error -i "$media/Megamind.avi" -an -frames:v 20 -vf "scale=640:360,setpts=N/30/TB" -r 30 -c:v ffv1 \
    -pix_fmt bgr0 "$work/people.avi"
ffmpeg -v error -f lavfi -i testsrc2=size=720x406:rate=30 -frames:v 45 -c:v ffv1 -pix_fmt bgr0 "$work/wide.avi"

# The frames of a folder as checksums of their RGBA bytes, one a line.
checksums() {
    ffmpeg -v error -i "$1/f%04d.png" -f framemd5 -pix_fmt rgba - | grep -v '^#' | awk -F, '{print $6}'
}

# reference OUT CLIP MODULE [qorfx-render settings...]
reference() {
    local out=$work/$1 clip=$work/$2 module=$3
    shift 3
    mkdir -p "$out"
    "$render" "$clip" --plugin "$ffgl/$module.so" "$@" -y -o "$out/f%04d.png" >/dev/null
}

# through_ffmpeg OUT CLIP MODULE [positional parameters]
through_ffmpeg() {
    local out=$work/$1 clip=$work/$2 filter="frei0r=filter_name=$3${4:+:filter_params=$4}"
    mkdir -p "$out"
    ffmpeg -v error -y -i "$clip" -fps_mode passthrough -vf "$filter" "$out/f%04d.png" 2>"$out.log"
}

# through_melt OUT CLIP MODULE [name=value...], on one thread unless REAL_TIME says otherwise
through_melt() {
    local out=$work/$1 clip=$work/$2 module=$3
    shift 3
    mkdir -p "$out"
    melt -silent "$clip" -filter "frei0r.$module" "$@" \
        -consumer "avformat:$out/f%04d.png" vcodec=png pix_fmt=rgba mlt_image_format=rgba "real_time=${REAL_TIME:--1}" \
        2>"$out.log"
}

# through_gstreamer OUT CLIP ELEMENT [property=value...]
through_gstreamer() {
    local out=$work/$1 clip=$work/$2 element=$3
    shift 3
    mkdir -p "$out"
    gst-launch-1.0 -q filesrc location="$clip" ! avidemux ! avdec_ffv1 ! videoconvert ! \
        "frei0r-filter-$element" "$@" ! videoconvert ! pngenc ! multifilesink index=1 location="$out/f%04d.png" \
        2>"$out.log"
}

# agree WHAT REFERENCE OUT...: every folder has the reference's frames, byte for byte.
agree() {
    local what=$1 reference=$2 expected
    expected=$(checksums "$work/$reference")
    shift 2
    for out in "$@"; do
        local got
        got=$(checksums "$work/$out")
        if [[ -z $expected || $got != "$expected" ]]; then
            local same
            same=$(comm -12 <(sort <<<"$expected") <(sort <<<"$got") | wc -l)
            fail "$what: $out has $(wc -l <<<"$got") frames, $same of the $(wc -l <<<"$expected") of $reference"
        else
            echo "ok: $what: $out equals $reference ($(wc -l <<<"$got") frames)"
        fi
    done
}

# differ A B: the settings changed the picture.
differ() {
    [[ $(checksums "$work/$1") != $(checksums "$work/$2") ]] || fail "$2 is $1: its settings changed nothing"
}

# The datamosh is deterministic on the clip's clock: every host gives qorfx-render's frames.
reference datamosh pattern.avi QorFxDatamosh
through_ffmpeg datamosh-ffmpeg pattern.avi qorfx_datamosh
through_melt datamosh-melt pattern.avi qorfx_datamosh
through_gstreamer datamosh-gstreamer pattern.avi qor-fx-datamosh
agree "the datamosh" datamosh datamosh-ffmpeg datamosh-melt datamosh-gstreamer

# Settings from each host's command line: "Mix" 0 by position, by name, as a property.
reference bypass pattern.avi QorFxDatamosh --set "Mix=0"
through_ffmpeg bypass-ffmpeg pattern.avi qorfx_datamosh "0.75|0.35|n|n|0.35|0.3|0.4|0.35|0"
through_melt bypass-melt pattern.avi qorfx_datamosh Mix=0
through_gstreamer bypass-gstreamer pattern.avi qor-fx-datamosh mix=0
agree "\"Mix\" 0" bypass bypass-ffmpeg bypass-melt bypass-gstreamer
differ datamosh bypass

# The body key's analysis runs offline before each frame is drawn, so its matte and alpha are the
# same everywhere too; "Output" by an element's name.
reference key people.avi QorFxBodyKey
through_ffmpeg key-ffmpeg people.avi qorfx_body_key
through_melt key-melt people.avi qorfx_body_key
through_gstreamer key-gstreamer people.avi qor-fx-body-key
agree "the body key" key key-ffmpeg key-melt key-gstreamer
reference matte people.avi QorFxBodyKey --set "Output=Matte"
through_ffmpeg matte-ffmpeg people.avi qorfx_body_key "Matte"
through_melt matte-melt people.avi qorfx_body_key Output=Matte
through_gstreamer matte-gstreamer people.avi qor-fx-body-key output=Matte
agree "the body key's \"Matte\"" matte matte-ffmpeg matte-melt matte-gstreamer
differ key matte

reference mosh people.avi QorFxBodyMosh --set "Mosh Area=Person"
through_ffmpeg mosh-ffmpeg people.avi qorfx_body_mosh "0.75|0.35|n|n|0.35|0.3|0.4|0.35|Person"
through_melt mosh-melt people.avi qorfx_body_mosh "Mosh Area=Person"
through_gstreamer mosh-gstreamer people.avi qor-fx-body-mosh mosh-area=Person
agree "the body mosh" mosh mosh-ffmpeg mosh-melt mosh-gstreamer

# 720 wide, FFmpeg passes a time that is none: frames are counted at "Frame Rate", said once.
reference counted wide.avi QorFxDatamosh
through_ffmpeg counted-ffmpeg wide.avi qorfx_datamosh "0.75|0.35|n|n|0.35|0.3|0.4|0.35|1|30"
agree "FFmpeg without a time" counted counted-ffmpeg
said=$(grep -c "frei0r host passes no usable time: frames counted at 30 a second" "$work/counted-ffmpeg.log" || true)
[[ $said == 1 ]] || fail "FFmpeg without a time: the counted clock was said $said times, not once"

# ... and "Keyframe Every" (0: every half second) still brings the live picture back on time, at the
# rate assumed or set: a keyframe's frame is the input's, with the glitches and scanlines off.
mkdir -p "$work/wide"
ffmpeg -v error -i "$work/wide.avi" -pix_fmt rgba "$work/wide/f%04d.png"
keyframes() {
    paste <(checksums "$work/wide") <(checksums "$work/$1") | awk '$1 == $2 { printf "%d ", NR }'
}
for rate_keys in "30:1 16 31 " "15:1 9 17 25 33 41 "; do
    rate=${rate_keys%%:*} expected=${rate_keys#*:}
    through_ffmpeg "keys-$rate" wide.avi qorfx_datamosh "0.75|0|n|n|0.35|0|0.4|0|1|$rate"
    got=$(keyframes "keys-$rate")
    if [[ $got == "$expected" ]]; then
        echo "ok: FFmpeg without a time at $rate a second: keyframes at frames $got"
    else
        fail "FFmpeg without a time at $rate a second: keyframes at frames '$got', not '$expected'"
    fi
done

# MLT rendering in parallel gives each of its instances every few frames: said once.
REAL_TIME=-3 through_melt parallel pattern.avi qorfx_datamosh
said=$(grep -c "frei0r frames split among instances on several threads" "$work/parallel.log" || true)
[[ $said == 1 ]] || fail "MLT in parallel: the split frames were said $said times, not once"

# What Kdenlive builds its panel from: every parameter in MLT's metadata.
for module in qorfx_datamosh qorfx_body_mosh qorfx_body_key; do
    listed=$(melt -query "filter=frei0r.$module" 2>/dev/null | grep -c "^  - identifier:" || true)
    [[ $listed -ge 10 ]] || fail "MLT lists $listed parameters of frei0r.$module"
done

if ((failures > 0)); then
    echo "$failures failures" >&2
    exit 1
fi
