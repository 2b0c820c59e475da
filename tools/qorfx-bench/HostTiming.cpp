// Whole frames through plugMain.
#include "tools/qorfx-bench/BenchInput.h"
#include "tools/qorfx-bench/FrameTiming.h"

#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "platform/ThreadTime.h"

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

    std::string start(const host::PluginModule& module, Size size, const HostComparison& comparison) {
        parameterIndex = module.findParameter(comparison.parameter);
        if (parameterIndex < 0) {
            return "plug-in '" + module.identity().name + "' has no parameter \"" + comparison.parameter +
                   "\"";
        }
        const auto w = static_cast<uint32_t>(size.width);
        const auto h = static_cast<uint32_t>(size.height);
        const hosttool::Picture* still = comparison.still;
        if (!output.create(w, h) || !(still ? input.createStill(*still) : input.create(size))) {
            return "cannot make the host framebuffer and input of " + sizeText(size);
        }
        std::string error;
        output.bind();
        if (!instance.instantiate(module, w, h, error)) {
            return error;
        }
        for (const auto& [name, value] : comparison.settings) {
            const int index = module.findParameter(name);
            if (index < 0 || !instance.setParameter(static_cast<uint32_t>(index), value)) {
                return "cannot set \"" + name + "\" of plug-in '" + module.identity().name + "'";
            }
        }
        return "";
    }

    // Milliseconds from the call to the end of the GL work; a negative value when the call failed.
    // The render thread's own CPU milliseconds in the call go to `cpu`.
    double frame(float value, double& cpu) {
        if (!instance.setParameter(static_cast<uint32_t>(parameterIndex), value)) {
            return -1.0;
        }
        output.bind();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = platform::currentThreadCpuSeconds();
        const bool ok = instance.process(input.frame(frameIndex++), output.fbo());
        cpu = (platform::currentThreadCpuSeconds() - cpuStart) * 1e3;
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1.0;
    }

    double frame(float value) {
        double cpu = 0.0;
        return frame(value, cpu);
    }

  private:
    host::PluginInstance instance;
    host::HostFramebuffer output;
    BenchInput input;
    int parameterIndex = -1;
    int frameIndex = 0;
};

std::string measure(HostRun& host, Size size, const RunSettings& run, const HostComparison& comparison,
                    HostFigures& figures) {
    for (int i = 0; i < run.warmup; ++i) {
        if (host.frame(comparison.first) < 0.0 || host.frame(comparison.second) < 0.0) {
            return "a warm-up frame at " + sizeText(size) + " failed";
        }
    }
    std::vector<double> first;
    std::vector<double> second;
    std::vector<double> cpu[2];
    // the first effect frame after a bypass stretch is a keyframe, which costs the same passes
    while (static_cast<int>(second.size()) < run.frames) {
        for (int mode = 0; mode < 2; ++mode) {
            std::vector<double>& samples = mode == 0 ? first : second;
            const float value = mode == 0 ? comparison.first : comparison.second;
            for (int i = 0; i < comparison.settle; ++i) {
                if (host.frame(value) < 0.0) {
                    return "a settling frame at " + sizeText(size) + " failed";
                }
            }
            for (int i = 0; i < kStretch && static_cast<int>(samples.size()) < run.frames; ++i) {
                double cpuMs = 0.0;
                const double ms = host.frame(value, cpuMs);
                if (ms < 0.0) {
                    return "a frame with \"" + comparison.parameter + "\" at " + std::to_string(value) +
                           ", " + sizeText(size) + ", failed";
                }
                samples.push_back(ms);
                cpu[mode].push_back(cpuMs);
            }
        }
    }
    figures.size = size;
    figures.first = summarise(first);
    figures.second = summarise(second);
    figures.firstCpu = summarise(cpu[0]);
    figures.secondCpu = summarise(cpu[1]);
    return "";
}

} // namespace

std::string timeThroughHost(const host::PluginModule& module, Size size, const RunSettings& run,
                            const HostComparison& comparison, HostFigures& figures) {
    HostRun host;
    std::string error = host.start(module, size, comparison);
    if (error.empty()) {
        error = measure(host, size, run, comparison, figures);
    }
    host.finish();
    return error;
}

} // namespace qorfx::bench
