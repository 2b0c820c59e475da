#include "tools/host-tool/beat/AudioBeat.h"

#include "tools/host-tool/beat/BeatTracker.h"
#include "tools/host-tool/media/AudioReader.h"

#include <algorithm>
#include <vector>

namespace qorfx::hosttool {

namespace {

// Where the music starts: the first hop at least a thirtieth as loud as the loudest (-30 dB).
// aubio's onset detector misses the first hit after digital silence, which a track may begin with.
double firstOnset(const std::vector<double>& loudness) {
    const double loudest = loudness.empty() ? 0.0 : *std::max_element(loudness.begin(), loudness.end());
    for (size_t i = 0; i < loudness.size() && loudest > 0.0; ++i) {
        if (loudness[i] * 31.6 >= loudest) {
            return static_cast<double>(i * BeatTracker::kHop) / kAudioRate;
        }
    }
    return -1.0;
}

} // namespace

bool findAudioBeat(const std::string& path, BeatGrid& grid, Failure& failure) {
    AudioReader reader;
    if (!reader.open(path, {}, nullptr, failure)) {
        if (failure.message.find("holds no audio") != std::string::npos) {
            failure.message = "cannot find the beat of " + inQuotes(path) +
                              ": it holds no audio (--audio FILE takes another file's)";
        }
        return false;
    }
    std::vector<double> beats;
    std::vector<double> loudness;
    BeatTracker tracker([&beats](double seconds) { beats.push_back(seconds); });
    if (!tracker.ready()) {
        return fail(failure, ExitCode::Internal, "out of memory finding the beat of " + inQuotes(path));
    }
    const auto hopLoudness = [&loudness](double rms) { loudness.push_back(rms); };
    if (!reader.read([&](const float* samples, int count) { tracker.add(samples, count, hopLoudness); },
                     failure)) {
        return false;
    }
    const double origin = reader.offsetFromVideo();
    for (double& beat : beats) {
        beat += origin;
    }
    const double start = firstOnset(loudness);
    const double onset = start >= 0.0 ? start + origin : -1.0;
    if (!fitBeatGrid(beats, tracker.bpm(), onset, grid)) {
        return fail(failure, ExitCode::Input,
                    "found no steady beat in the audio of " + inQuotes(path) + " (" +
                        std::to_string(beats.size()) + " beats)");
    }
    return true;
}

} // namespace qorfx::hosttool
