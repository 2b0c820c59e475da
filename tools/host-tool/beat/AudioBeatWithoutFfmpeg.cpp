#include "tools/host-tool/beat/AudioBeat.h"

namespace qorfx::hosttool {

bool findAudioBeat(const std::string& path, BeatGrid&, Failure& failure) {
    return fail(failure, ExitCode::Input,
                "cannot read " + inQuotes(path) +
                    ": this build of qorfx-render reads no media files, so it "
                    "finds no beat in audio; --bpm gives one");
}

} // namespace qorfx::hosttool
