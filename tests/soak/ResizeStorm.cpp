// The resize storm: one instance of a module resized over and over between the sizes a host's
// output and preview take, frames drawn at each size, in both ways hosts resize: resize (23) on a
// live instance, and de-instantiate and instantiate again (19, 18) at the new size. Fails when
// the resident memory after warm-up grows by more than 1 MB over 100 resizes.
//
// usage: qorfx_resize_storm MODULE [RESIZES]
#include "ffgl/FfglAbi.h"
#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "host/ProcessFigures.h"

#include <GL/glew.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qorfx;

constexpr uint32_t kSizes[][2] = {{1280, 720}, {1920, 1080}, {640, 360}, {961, 541}, {720, 1280}, {427, 240}};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr int kWarmUpResizes = 30;
constexpr int kFramesPerSize = 3;
// Each size's figures are compared with its own, as medians over three rounds of the sizes at each
// end: one resize whose figure dips or peaks (the allocator's trim, a driver's late free) moves
// neither, and the sizes' different needs never mix.
constexpr int kRounds = 3;
constexpr int kWindow = kRounds * kSizeCount;
constexpr double kAllowedMegabytesPer100 = 1.0;
constexpr uint32_t kInputWidth = 1280;
constexpr uint32_t kInputHeight = 720;

enum class Style { Resize, Rebuild };

const char* styleName(Style style) {
    return style == Style::Resize ? "resize (23)" : "de-instantiate and instantiate (19, 18)";
}

size_t heldBytes() {
    glFinish();
    malloc_trim(0);
    return host::residentBytes();
}

// A bright disc over a gradient, moved on every frame so the effects and analysers have work.
void drawInput(host::HostTexture& texture, int64_t frame) {
    static std::vector<uint8_t> pixels(size_t{kInputWidth} * kInputHeight * 4);
    const float cx = kInputWidth * (0.5f + 0.3f * std::sin(frame * 0.07f));
    const float cy = kInputHeight * (0.5f + 0.2f * std::cos(frame * 0.05f));
    for (uint32_t y = 0; y < kInputHeight; ++y) {
        for (uint32_t x = 0; x < kInputWidth; ++x) {
            uint8_t* p = &pixels[(size_t{y} * kInputWidth + x) * 4];
            const bool disc = std::hypot(x - cx, y - cy) < kInputHeight * 0.3f;
            p[0] = disc ? 220 : static_cast<uint8_t>(x * 255 / kInputWidth);
            p[1] = disc ? 180 : static_cast<uint8_t>(y * 255 / kInputHeight);
            p[2] = disc ? 150 : static_cast<uint8_t>(frame * 5);
            p[3] = 255;
        }
    }
    texture.upload(kInputWidth, kInputHeight, pixels.data());
}

class Storm {
  public:
    Storm(const host::PluginModule& module, host::HostTexture& input) : module(module), input(input) {}

    // Runs `resizes` resizes; fills `held` with the resident bytes after each.
    bool run(Style style, int resizes, std::vector<size_t>& held, std::string& error) {
        held.clear();
        for (int i = 0; i < resizes; ++i) {
            const auto& size = kSizes[i % kSizeCount];
            if (!resizeTo(style, size[0], size[1], error) || !drawFrames(error)) {
                return false;
            }
            held.push_back(heldBytes());
        }
        return true;
    }

    void close() {
        instance.deinstantiate();
        target.release();
    }

  private:
    bool resizeTo(Style style, uint32_t width, uint32_t height, std::string& error) {
        if (!target.create(width, height)) {
            error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " framebuffer";
            return false;
        }
        if (style == Style::Rebuild || !instance.isLive()) {
            instance.deinstantiate();
            if (!instance.instantiate(module, width, height, error)) {
                return false;
            }
            // Rendered on the clip's clock, as qorfx-render does, the analysers look at every frame
            // before it is drawn: each figure is taken with the frames' analyses done, not at
            // wherever a worker loading its networks had got to (a swing of megabytes).
            instance.enableCapability(ffgl::kCapOfflineRendering);
            // The body key's halo is the part of it that depends on the size most.
            const int glow = module.findParameter("Glow");
            if (glow >= 0) {
                instance.setParameter(static_cast<uint32_t>(glow), 0.8f);
            }
            return true;
        }
        if (!instance.resize(width, height)) {
            error = "resize to " + std::to_string(width) + "x" + std::to_string(height) + " failed";
            return false;
        }
        return true;
    }

    bool drawFrames(std::string& error) {
        const host::InputFrame frame{input.id(), kInputWidth, kInputHeight, kInputWidth, kInputHeight};
        for (int f = 0; f < kFramesPerSize; ++f) {
            drawInput(input, frames);
            instance.setTime(static_cast<double>(frames++) / 30.0);
            target.bind();
            if (!instance.process(frame, target.fbo())) {
                error = "process (17) at " + std::to_string(target.width()) + "x" +
                        std::to_string(target.height()) + " failed";
                return false;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    const host::PluginModule& module;
    host::HostTexture& input;
    host::PluginInstance instance;
    host::HostFramebuffer target;
    int64_t frames = 0;
};

// The median of the figures of size `size` among the kWindow resizes from `from`.
double sizeMedian(const std::vector<size_t>& held, size_t from, int size) {
    std::vector<double> figures;
    for (size_t i = from; i < from + kWindow; ++i) {
        if (static_cast<int>(i % kSizeCount) == size) {
            figures.push_back(static_cast<double>(held[i]) / 1048576.0);
        }
    }
    std::nth_element(figures.begin(), figures.begin() + kRounds / 2, figures.end());
    return figures[kRounds / 2];
}

struct Growth {
    double first = 0.0; // the mean over the sizes of their medians at the start, MB
    double last = 0.0;  // and at the end
    double grown = 0.0; // the median over the sizes of what each gained, MB
};

Growth growthOf(const std::vector<size_t>& held) {
    Growth growth;
    std::vector<double> gains;
    for (int size = 0; size < kSizeCount; ++size) {
        const double first = sizeMedian(held, 0, size);
        const double last = sizeMedian(held, held.size() - kWindow, size);
        growth.first += first / kSizeCount;
        growth.last += last / kSizeCount;
        gains.push_back(last - first);
    }
    std::nth_element(gains.begin(), gains.begin() + kSizeCount / 2, gains.end());
    growth.grown = gains[kSizeCount / 2];
    return growth;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "resize storm: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return fail("usage: qorfx_resize_storm MODULE [RESIZES]");
    }
    const int resizes = argc > 2 ? std::atoi(argv[2]) : 100;
    if (resizes < kWindow) {
        return fail("RESIZES must be at least " + std::to_string(kWindow));
    }
    // One heap for every thread, as in the soak run: the figure shows what is held.
    mallopt(M_ARENA_MAX, 1);
    platform::HeadlessGlContext context;
    std::string error;
    host::PluginModule module;
    host::HostTexture input;
    if (!host::createHostContext(context, error) || !module.load(argv[1], error)) {
        return fail(error);
    }
    if (!input.create(kInputWidth, kInputHeight)) {
        return fail("cannot make the input texture");
    }
    int status = 0;
    for (const Style style : {Style::Resize, Style::Rebuild}) {
        Storm storm(module, input);
        std::vector<size_t> warmUp;
        std::vector<size_t> held;
        if (!storm.run(style, kWarmUpResizes, warmUp, error) ||
            !storm.run(style, resizes + kWindow, held, error)) {
            return fail(module.identity().name + ", " + styleName(style) + ": " + error);
        }
        storm.close();
        const Growth growth = growthOf(held);
        const double grown = growth.grown;
        const double allowed = kAllowedMegabytesPer100 * resizes / 100.0;
        std::printf("%s, %s: %d resizes after %d, resident %.1f MB -> %.1f MB (%+.2f MB, at most %.2f)\n",
                    module.identity().name.c_str(), styleName(style), resizes, kWarmUpResizes, growth.first,
                    growth.last, grown, allowed);
        if (grown > allowed) {
            // The course of it tells a steady leak from a step.
            std::string course;
            for (size_t i = 0; i < held.size(); i += 10) {
                char figure[32];
                std::snprintf(figure, sizeof figure, " %.1f", held[i] / 1048576.0);
                course += figure;
            }
            std::fprintf(stderr, "resize storm: resident MB every 10 resizes:%s\n", course.c_str());
            status = fail(module.identity().name + ", " + styleName(style) + ": grew by " +
                          std::to_string(grown) + " MB over " + std::to_string(resizes) + " resizes");
        }
    }
    input.release();
    module.unload();
    return status;
}
