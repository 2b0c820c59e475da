#!/usr/bin/env bash
# Builds the Windows x64 modules and packs out/QorFxDatamosh-win64.zip: the three FFGL DLLs and, in a
# frei0r folder, the three frei0r DLLs (stripped), and an install note. Each DLL's export and import
# tables are checked before it is packed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [[ ! -f build/deps/glew/src/glew.c ]]; then
    echo "package-windows: the mingw-w64 cross compiler or Debian's GLEW source is missing (see scripts/setup.sh)" >&2
    exit 1
fi
cmake --preset windows >/dev/null
modules=(QorFxDatamosh QorFxBodyMosh QorFxBodyKey)
filters=(qorfx_datamosh qorfx_body_mosh qorfx_body_key)
cmake --build --preset windows --target "${modules[@]}" "${filters[@]/%/_frei0r}"

staging=build/windows/package/QorFxDatamosh-win64
rm -rf "$staging"
mkdir -p "$staging" out
for module in "${modules[@]}"; do
    x86_64-w64-mingw32-strip -o "$staging/$module.dll" "build/windows/plugin/$module.dll"
    cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DIMAGE="$staging/$module.dll" -DEXPORTS=plugMain,SetLogCallback \
        -P tests/windows/CheckPeImage.cmake
done
mkdir -p "$staging/frei0r"
frei0rExports=f0r_construct,f0r_deinit,f0r_destruct,f0r_get_param_info,f0r_get_param_value,f0r_get_plugin_info
frei0rExports+=,f0r_init,f0r_set_param_value,f0r_update,f0r_update2
for filter in "${filters[@]}"; do
    x86_64-w64-mingw32-strip -o "$staging/frei0r/$filter.dll" "build/windows/frei0r/$filter.dll"
    cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DIMAGE="$staging/frei0r/$filter.dll" -DEXPORTS="$frei0rExports" \
        -P tests/windows/CheckPeImage.cmake
done

# CRLF line ends: the note is read on Windows.
sed 's/$/\r/' >"$staging/INSTALL.txt" <<'NOTE'
Qor FX Datamosh, Qor FX Body Mosh and Qor FX Body Key for Windows (64-bit)
==========================================================================

Video effects for hosts that load FreeFrame GL 2.x (FFGL) plug-ins. Two datamosh effects: the old
picture smears along the live motion until a keyframe (on a timer, on the bar, or on a button)
brings the live picture back; Qor FX Body Mosh also finds the person in the picture and moshes
only around them, or only them. Qor FX Body Key cuts the person out of the picture without a green
screen, for layering over the host's other layers, with a glow that can follow the beat.

Install
-------
1. Close the host.
2. Copy QorFxDatamosh.dll, QorFxBodyMosh.dll and QorFxBodyKey.dll into the host's FFGL plug-in
   folder:
   - Resolume Arena / Avenue 7: Documents\Resolume Arena\Extra Effects
     (Documents\Resolume Avenue\Extra Effects for Avenue), or a plug-in folder you have added
     in Resolume's preferences.
   - Other FFGL 2.x hosts: the folder their preferences name for FFGL plug-ins.
3. Start the host. The effects appear as "Qor FX Datamosh", "Qor FX Body Mosh" and
   "Qor FX Body Key".

Needs a 64-bit host and a graphics driver with OpenGL 4.1 or later. Nothing else: the C/C++
runtimes and GLEW are built into the DLL.

The same effects for FFmpeg, Kdenlive, Shotcut's engine and GStreamer (frei0r)
--------------------------------------------------------------------------------
The frei0r folder holds qorfx_datamosh.dll, qorfx_body_mosh.dll and qorfx_body_key.dll. Set the
environment variable FREI0R_PATH to that folder (or copy them into a folder it names), then for
instance:
  ffmpeg -i clip.mp4 -vf "frei0r=filter_name=qorfx_datamosh:filter_params=0.9|0.2" moshed.mp4
The parameters are the ones below, in the same order (FFmpeg sets them by position), and a last
one, Frame Rate, the rate frames are counted at when the host passes no usable time (30).

Parameters
----------
Look
  Mosh            How strongly the old picture holds between keyframes; lower lets more of
                  the live picture bleed in every frame.
  Keyframe Every  Timer keyframe interval, 0.5 to 10 seconds (off while Beat Keyframe is on).
  Beat Keyframe   On: a keyframe at the start of every bar of the host's tempo, instead of the timer.
  Keyframe Now    Button: a keyframe on the frame you press it (holding it gives one).
  Block Size      Size of the motion blocks, 8 to 48 pixels at 1080 lines; bigger is coarser.
  Glitch Blocks   Share of moving blocks thrown a random displacement.
  Motion Boost    Scales the measured motion, 1x to 3x; higher smears further.
  Scanlines       Depth of the fine vertical stripes over the result.
Mix
  Mix             Blend of the effect with the unprocessed input; at 0 the effect is bypassed.

Qor FX Body Mosh has the same Look parameters and Mix, and:
Look
  Mosh Area       Background: the world breaks up around a clean person. Person: only the
                  person is moshed. All: everything, as in Qor FX Datamosh.
  Keep Face       On: a found face stays live, even inside the moshed area.
Person
  View            Effect; Matte shows where the person was found (white); Analysis shows the
                  person box, head and face box over the input.
  Person          How the person is found: Auto, AI Person (a neural network on the CPU),
                  Input Alpha (the input's transparency), Whole Frame (everything counts).
  Edge Soft       Softness of the person's edge and of the kept face.
  Framing         How the person is framed: Auto (follows what the person detector sees),
                  Close-Up (one person near the camera), Full Body (whole bodies on a stage,
                  one or two at once).

Qor FX Body Key has Mix, Person, Edge Soft and Framing as above, and:
Look
  Output          Key: the person over transparency. Cut Out: the picture with the person
                  removed. Silhouette: the person as a flat fill of the glow colour, shaded by
                  their own brightness. Matte: the person white on black, for hosts that take a
                  luma mask. The host composites Key, Cut Out and Silhouette by their alpha.
Glow
  Glow            Strength of the halo around the person's outline (inside the hole for Cut Out).
  Glow Size       How far the halo reaches, 8 to 200 pixels.
  Glow Hue        Colour of the halo and of the silhouette, 0 to 360 degrees.
  Beat Pulse      The halo flashes on each beat of the host's tempo and fades until the next.
NOTE

rm -f out/QorFxDatamosh-win64.zip
(cd "$(dirname "$staging")" && cmake -E tar cf "$OLDPWD/out/QorFxDatamosh-win64.zip" --format=zip \
    QorFxDatamosh-win64/QorFxDatamosh.dll QorFxDatamosh-win64/QorFxBodyMosh.dll \
    QorFxDatamosh-win64/QorFxBodyKey.dll QorFxDatamosh-win64/frei0r QorFxDatamosh-win64/INSTALL.txt)
echo "wrote out/QorFxDatamosh-win64.zip"
