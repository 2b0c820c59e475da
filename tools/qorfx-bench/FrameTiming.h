// Timings of whole frames through plugMain and of the datamosh passes one by one, each frame (or
// pass) waited for with glFinish so that the time is the GL work, not its submission.
#pragma once

#include "host/PluginModule.h"

#include <string>
#include <vector>

namespace qorfx::bench {

struct Size {
    int width;
    int height;
};

struct RunSettings {
    int frames = 30; // timed frames per figure
    int warmup = 3;  // untimed frames before them
};

// Milliseconds per frame: median and mean.
struct FrameTime {
    double median = 0.0;
    double mean = 0.0;
};

struct HostFigures {
    Size size;
    FrameTime effect; // default parameters, "Mix" 1
    FrameTime bypass; // "Mix" 0
};

// One instance at the size rendering a moving textured input through plugMain, alternating stretches
// of effect and bypass frames so that both see the same machine load. "" on success, else the reason.
std::string timeThroughHost(const host::PluginModule& module, Size size, const RunSettings& run,
                            HostFigures& figures);

struct PassFigures {
    Size size;
    std::vector<std::string> labels; // in drawing order
    std::vector<double> ms;          // mean per frame, same order
};

// The datamosh effect linked into this program, rendered as the host adapter does, with a glFinish
// and a clock reading at every program switch: the time between two switches belongs to the pass
// whose program was in use. "" on success, else the reason.
std::string timePasses(Size size, const RunSettings& run, PassFigures& figures);

} // namespace qorfx::bench
