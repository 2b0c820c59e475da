// Timings of whole frames through plugMain and of the datamosh passes one by one, each frame (or
// pass) waited for with glFinish so that the time is the GL work, not its submission.
#pragma once

#include "fx/subject/AnalysisSteps.h"
#include "fx/subject/SubjectSizes.h"
#include "host/PluginModule.h"
#include "tools/host-tool/media/Picture.h"

#include <string>
#include <utility>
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

// Two values of one parameter to time against each other, after some settings made once.
struct HostComparison {
    std::string parameter = "Mix";
    float first = 1.0f;  // the effect
    float second = 0.0f; // the bypass
    std::vector<std::pair<std::string, float>> settings;
    const hosttool::Picture* still = nullptr; // the input instead of the moving pattern
    int settle = 0; // untimed frames after each switch, for state that builds up (performers found)
};

struct HostFigures {
    Size size;
    FrameTime first;
    FrameTime second;
    // The render thread's own CPU in plugMain, without the GL work it waits for.
    FrameTime firstCpu;
    FrameTime secondCpu;
};

// One instance at the size rendering a moving textured input through plugMain, alternating stretches
// of frames with the parameter at its two values so that both see the same machine load. "" on
// success, else the reason.
std::string timeThroughHost(const host::PluginModule& module, Size size, const RunSettings& run,
                            const HostComparison& comparison, HostFigures& figures);

// The subject analyser's worker per analysed frame, as the analysis reports its steps: their means
// over the timed frames, and how often the networks that do not run on every frame ran.
struct AnalyserFigures {
    fx::PixelSize analysed{0, 0}; // the analysis picture
    fx::AnalysisSteps mean;       // ms per analysed frame
    double landmarkRuns = 0.0;    // per frame: the performers read
    double detectorShare = 0.0;   // of the frames
    double faceShare = 0.0;
    double personShare = 0.0;     // of the frames with a person found
};

// The analyser at `size` in "Framing" `framing`, "Person" "AI Person" with the face wanted, on
// `still` or (null) the moving pattern, every frame analysed before it is drawn: the warm-up and
// `settle` frames untimed (a still's performers are found in them), then the timed ones. "" on
// success, else the reason.
std::string timeAnalyser(const hosttool::Picture* still, Size size, int32_t framing, const RunSettings& run,
                         int settle, AnalyserFigures& figures);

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
