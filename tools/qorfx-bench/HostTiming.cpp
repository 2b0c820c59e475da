// Whole frames through plugMain.
#include "tools/qorfx-bench/BenchInput.h"
#include "tools/qorfx-bench/FrameTiming.h"

#include "host/HostGl.h"
#include "host/PluginInstance.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace qorfx::bench {

namespace {

// Frames per stretch before switching between effect and bypass.
constexpr int kStretch = 5;

FrameTime summarise(std::vector<double> ms) {
    FrameTime t;
    if (ms.empty()) {
        return t;
    }
    t.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    t.median = ms[ms.size() / 2];
    return t;
}

std::string sizeText(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

class HostRun {
  public:
    // One cleanup path, safe whatever start reached.
    void finish() {
        instance.deinstantiate();
        input.release();
        output.release();
    }

    std::string start(const host::PluginModule& module, Size size) {
        mixIndex = module.findParameter("Mix");
        if (mixIndex < 0) {
            return "plug-in '" + module.identity().name + "' has no parameter \"Mix\"";
        }
        const auto w = static_cast<uint32_t>(size.width);
        const auto h = static_cast<uint32_t>(size.height);
        if (!output.create(w, h) || !input.create(size)) {
            return "cannot make the host framebuffer and input of " + sizeText(size);
        }
        std::string error;
        output.bind();
        return instance.instantiate(module, w, h, error) ? "" : error;
    }

    // Milliseconds from the call to the end of the GL work; a negative value when the call failed.
    double frame(float mix) {
        if (!instance.setParameter(static_cast<uint32_t>(mixIndex), mix)) {
            return -1.0;
        }
        output.bind();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = instance.process(input.frame(frameIndex++), output.fbo());
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1.0;
    }

  private:
    host::PluginInstance instance;
    host::HostFramebuffer output;
    BenchInput input;
    int mixIndex = -1;
    int frameIndex = 0;
};

std::string measure(HostRun& host, Size size, const RunSettings& run, HostFigures& figures) {
    for (int i = 0; i < run.warmup; ++i) {
        if (host.frame(1.0f) < 0.0 || host.frame(0.0f) < 0.0) {
            return "a warm-up frame at " + sizeText(size) + " failed";
        }
    }
    std::vector<double> effect;
    std::vector<double> bypass;
    // the first effect frame after a bypass stretch is a keyframe, which costs the same passes
    while (static_cast<int>(bypass.size()) < run.frames) {
        for (int mode = 0; mode < 2; ++mode) {
            std::vector<double>& samples = mode == 0 ? effect : bypass;
            for (int i = 0; i < kStretch && static_cast<int>(samples.size()) < run.frames; ++i) {
                const double ms = host.frame(mode == 0 ? 1.0f : 0.0f);
                if (ms < 0.0) {
                    return std::string(mode == 0 ? "an effect" : "a bypass") + " frame at " + sizeText(size) +
                           " failed";
                }
                samples.push_back(ms);
            }
        }
    }
    figures.size = size;
    figures.effect = summarise(effect);
    figures.bypass = summarise(bypass);
    return "";
}

} // namespace

std::string timeThroughHost(const host::PluginModule& module, Size size, const RunSettings& run,
                            HostFigures& figures) {
    HostRun host;
    std::string error = host.start(module, size);
    if (error.empty()) {
        error = measure(host, size, run, figures);
    }
    host.finish();
    return error;
}

} // namespace qorfx::bench
