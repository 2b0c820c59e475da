#include "tools/host-tool/beat/AudioBeat.h"

#include "tools/host-tool/beat/BeatAnalysis.h"
#include "tools/host-tool/media/AudioReader.h"

namespace qorfx::hosttool {

bool findAudioBeat(const std::string& path, BeatGrid& grid, Failure& failure) {
    AudioReader reader;
    if (!reader.open(path, {}, nullptr, failure)) {
        if (failure.message.find("holds no audio") != std::string::npos) {
            failure.message = "cannot find the beat of " + inQuotes(path) +
                              ": it holds no audio (--audio FILE takes another file's)";
        }
        return false;
    }
    BeatAnalysis analysis;
    if (!analysis.ready()) {
        return fail(failure, ExitCode::Internal, "out of memory finding the beat of " + inQuotes(path));
    }
    if (!reader.read([&](const float* samples, int count) { analysis.add(samples, count); }, failure)) {
        return false;
    }
    if (!analysis.finish(reader.offsetFromVideo(), grid)) {
        return fail(failure, ExitCode::Input,
                    "found no steady beat in the audio of " + inQuotes(path) + " (" +
                        std::to_string(analysis.beatsFound()) + " beats)");
    }
    return true;
}

} // namespace qorfx::hosttool
