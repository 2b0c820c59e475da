// Drum patterns as club music is built, made as samples for the beat tests: a kick on every beat,
// hats between the kicks, claps on 2 and 4, with the variations that mislead a beat tracker (hats
// louder than the kick, open hats, an intro of hats alone, a pickup before the first downbeat, swing).
#pragma once

#include <string>
#include <vector>

namespace qorfx::test {

struct DrumPattern {
    const char* name;
    double bpm;
    int bars;             // with the kick (after the intro)
    int introBars = 0;    // hats alone before the kick comes in
    double hatLevel = 1;  // the hats' peak against the kick's
    bool openHats = false;
    bool pickup = false;  // a clap and a hat on the beat before the first downbeat
    double swing = 0.5;   // where the off-beat hat falls in the beat (0.5 straight, 2/3 swung)
    double start = 0.25;  // seconds of silence before the music (before the pickup, if any)
    int cutIn = 0;        // beats of the first bar left out: the music starts on its beat 1 + cutIn
};

// The patterns the beat is tried on, offline and live.
const std::vector<DrumPattern>& clubPatterns();

struct DrumTrack {
    std::vector<float> samples; // mono, 44.1 kHz
    double firstKick = 0.0;     // seconds
    std::vector<double> downbeats; // every bar's first beat, from the first kick's bar back over the intro
                                   // (a bar cut into starts before the music)
};
DrumTrack makeDrumTrack(const DrumPattern& pattern);

// 16-bit mono WAV at 44.1 kHz.
void writeWav(const std::string& path, const std::vector<float>& samples);

} // namespace qorfx::test
