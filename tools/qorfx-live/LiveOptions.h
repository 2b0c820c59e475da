// Everything the qorfx-live command line asks for, filled by the option table in main.cpp.
#pragma once

#include "tools/host-tool/session/ParameterPlan.h"

#include <cstdint>
#include <string>

namespace qorfx::live {

struct LiveOptions {
    std::string input;  // a video file or image sequence; empty: the camera or the built-in clip
    std::string camera; // a V4L2 device such as /dev/video0
    std::string pluginPath;
    std::string snapshot;      // PNG of the last shown frame
    std::string record;        // a video file (or PNG sequence) of what the window shows
    std::string codec;         // of the recording; empty: the container's default
    std::string savePreset;    // at the end, the values as a preset
    std::string presetFolder;  // empty: the --preset file's folder, else "presets"
    std::string controlLayout; // where the control window's controls sit, for scripts
    hosttool::ParameterPlan parameters;
    int outputWidth = 0; // 0: the input's size
    int outputHeight = 0;
    bool list = false;
    int outputMonitor = -1; // -1: a window; 0: the primary monitor
    bool controls = true;   // the control window beside the output
    int oscPort = -1;       // -1: no OSC; 0: any free port
    bool link = false;      // join the Ableton Link session from the start
    std::string audio;      // follow the beat of "alsa:DEVICE", "pulse:DEVICE" or a file
    std::string midi;       // the MIDI port to listen on ("list": print the ports and stop)
    std::string midiMap;    // MIDI mappings to start with
    int64_t maxFrames = 0;
    double maxSeconds = 0.0;
    double figuresEvery = 0.0; // seconds between lines of memory, GL objects, threads and pacing; 0: none
    bool overwrite = false;
    bool help = false;
};

} // namespace qorfx::live
