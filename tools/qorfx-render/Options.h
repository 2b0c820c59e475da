// Everything the command line asks for, filled by the option table in main.cpp.
#pragma once

#include "tools/host-tool/media/Picture.h"
#include "tools/host-tool/session/ParameterPlan.h"
#include "tools/host-tool/session/RenderSession.h"

#include <cstdint>
#include <string>

namespace qorfx::render {

struct Options {
    std::string input; // empty: the built-in clip
    std::string output;
    std::string codec; // empty: the container's default
    std::string sheet;
    std::string thumbnail; // --thumbnail: write the plug-in's thumbnail here and stop
    std::string pluginPath;
    bool list = false;
    bool fast = false;     // never paced
    bool realtime = false; // paced on the module's own clock, as a live host shows it
    bool overwrite = false;
    bool help = false;
    hosttool::ParameterPlan parameters;
    bool beatFromAudio = false; // the beat from the input's audio, or from `audio`
    std::string audio;
    double barOffset = 0.0;                // beats from the first beat found to the first downbeat
    int64_t maxFrames = 0;                 // 0: every frame; a still image is shown once
    hosttool::Rational pictureRate{25, 1}; // image sequences and still images
    int outputWidth = 0;                   // 0: the input's size
    int outputHeight = 0;
    hosttool::TextureSize texture;
};

} // namespace qorfx::render
