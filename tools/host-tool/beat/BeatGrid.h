// A steady beat laid over a clip: the tempo, where the first beat falls and how many beats the
// bars start after it, in 4/4. From --bpm (bars from 0 s) or from the beats found in the audio
// (bars on the kick's downbeats, Downbeat.h).
#pragma once

#include <vector>

namespace qorfx::hosttool {

struct BeatGrid {
    double bpm = 0.0;       // 0: no beat
    double firstBeat = 0.0; // seconds
    double barOffset = 0.0; // beats from the first beat to the first downbeat

    // Where clip time `seconds` falls in its bar, 0..1; bars are 4 beats long and counted from the
    // first downbeat (earlier times count back from it).
    float barPhaseAt(double seconds) const;
    // The first bar's start at or after the first beat.
    double firstDownbeat() const;
};

// A beat length from a tracker that may have followed the off-beats as well: above 180 BPM it is
// taken as double time, and every other beat counts.
double withoutDoubleTime(double beatSeconds);

// The steady grid that best fits beat times that a tracker found, some missed, some stray and all
// off by a little: the tempo by least squares, first over the longest run of beats that keeps to
// whole beats, then over every beat within a quarter beat of that grid. Above 180 BPM the tracker
// is taken to have followed the off-beats, and the tempo is halved. The grid is extended back to the
// first onset in the audio (`firstOnset`, or the run's first beat when below 0), where its first
// beat falls. `roughBpm`, the tracker's own estimate, picks the beat length among the gaps (0: the
// median gap). False when fewer than four beats fit.
bool fitBeatGrid(const std::vector<double>& beats, double roughBpm, double firstOnset, BeatGrid& grid);

} // namespace qorfx::hosttool
