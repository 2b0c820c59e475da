// The beat of a file's audio, found before a render: the first audio track decoded, a beat tracker
// run over all of it, and a steady grid fitted to the beats it found. Linux only: the Windows build
// reads no media files.
#pragma once

#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/command-line/Failure.h"

#include <string>

namespace qorfx::hosttool {

// Fills `grid` (tempo and first beat, times on the clip's clock: 0 is the first video frame's time
// when the file has video). Input failures: no audio track, undecodable audio, no steady beat.
bool findAudioBeat(const std::string& path, BeatGrid& grid, Failure& failure);

} // namespace qorfx::hosttool
