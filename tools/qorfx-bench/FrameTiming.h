// Timings of whole frames through plugMain and of the datamosh passes one by one, each frame (or
// pass) waited for with glFinish so that the time is the GL work, not its submission.
#pragma once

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

// Milliseconds of the subject worker per analysed frame, by step, on the wide and the square picture.
struct WorkerFigures {
    const char* picture;  // "256x144", "256x256"
    double network = 0.0; // segmentation, its input packed
    double face = 0.0;    // the face finder on a 128x128 crop
    double rest = 0.0;    // blend, region, measurements, histograms, mask bytes
};

// The worker's analysis linked into this program, on a synthetic picture, frames one after another.
std::vector<WorkerFigures> timeSubjectWorker(const RunSettings& run);

// Milliseconds of the stage path's steps on the worker, each timed alone on synthetic data: the
// landmark network on one region, the person detector on one letterboxed picture, one region's
// segmentation placed back into the 256x144 mask, and the steadying, measurements and mask bytes.
struct BodyWorkerFigures {
    double landmarks = 0.0;     // per performer, input packed, row decoded
    double detector = 0.0;      // per run, input packed, detections decoded
    double place = 0.0;         // per performer
    double rest = 0.0;          // per frame
    double detectorShare = 0.0; // of the frames the detector looks at while performers are followed
};
BodyWorkerFigures timeBodyWorker(const RunSettings& run);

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
