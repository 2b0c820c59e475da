// The soak run: every module under test, several instances each, for MINUTES of frames through
// plugMain as a host drives them. Parameters change at random, slots resize every few frames,
// "Mix" goes to 0 for stretches, instances go through de-instantiate/instantiate cycles (the GL
// lifecycle a host drives) and are destroyed right after a frame was handed to their workers.
// Prints resident memory (where it lies, and the heap in use), live GL objects and threads after
// warm-up and then at least every five minutes, each with every instance closed for a moment and
// with them live. Exits 1 when what the closed state holds (heap, other anonymous memory and the
// modules' own pages) grows by more than 1 MB after warm-up, a GL object or a thread outlives its
// instance, or any call fails.
#include "host/HostGl.h"
#include "host/PluginModule.h"
#include "host/ProcessFigures.h"
#include "tests/soak/SoakSlot.h"

#include <GL/glew.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qorfx;
using Clock = std::chrono::steady_clock;

constexpr int kSlotsPerModule = 3;
// What the closed state may gain after warm-up, however long the run.
constexpr double kAllowedGrowthMb = 1.0;
// Figures at least every five minutes, and at least five after warm-up however short the run.
constexpr double kFigureEvery = 300.0;
constexpr int kLeastFigures = 5;
// The driver's own caches (shader variants and the like) swing the closed state by a megabyte or
// two from one figure to the next: the rule compares medians of three figures at each end.
constexpr size_t kFiguresPerEnd = 3;
constexpr uint32_t kInputWidth = 320;
constexpr uint32_t kInputHeight = 180;

struct Figures {
    size_t resident = 0;
    size_t heapInUse = 0; // what the C library has handed out and not had back
    host::ResidentSplit split;
    size_t glObjects = 0;
    size_t threads = 0;

    // What the rule watches: the heap, other anonymous memory and the modules' own pages; the
    // system libraries' pages are shared and clean, and the system faults them in ahead as it likes.
    double heldMb() const {
        return static_cast<double>(split.heap + split.anonymous + split.ours) / 1048576.0;
    }
};

// The modules' files as the system names their mappings.
std::vector<std::string> moduleFiles;

Figures measure() {
    glFinish();
    // Freed heap goes back to the system first, so that the figure shows what is held.
    malloc_trim(0);
    return {host::residentBytes(), mallinfo2().uordblks, host::residentSplit(moduleFiles),
            host::liveGlObjects().size(), host::threadCount()};
}

// The median of `count` figures from `from`.
double medianOf(std::vector<double> figures, size_t from, size_t count) {
    const auto first = figures.begin() + static_cast<std::ptrdiff_t>(from);
    std::nth_element(first, first + count / 2, first + static_cast<std::ptrdiff_t>(count));
    return first[count / 2];
}

int failWith(const std::string& message) {
    std::fprintf(stderr, "soak: %s\n", message.c_str());
    return 1;
}

std::vector<std::string> modulePaths() {
    std::vector<std::string> paths;
    std::string list = QORFX_SOAK_MODULES;
    for (size_t start = 0, bar; (bar = list.find('|', start)) != std::string::npos; start = bar + 1) {
        paths.push_back(list.substr(start, bar - start));
    }
    return paths;
}

// A moving picture: a bright disc drifting over a gradient, new every frame.
void drawInput(host::HostTexture& texture, int64_t frame) {
    static std::vector<uint8_t> pixels(kInputWidth * kInputHeight * 4);
    const float cx = kInputWidth * (0.5f + 0.3f * std::sin(frame * 0.05f));
    const float cy = kInputHeight * (0.5f + 0.3f * std::cos(frame * 0.031f));
    for (uint32_t y = 0; y < kInputHeight; ++y) {
        for (uint32_t x = 0; x < kInputWidth; ++x) {
            uint8_t* p = &pixels[(y * kInputWidth + x) * 4];
            const float d = std::hypot(x - cx, y - cy);
            const bool disc = d < kInputHeight * 0.25f;
            p[0] = disc ? 230 : static_cast<uint8_t>(x * 255 / kInputWidth);
            p[1] = disc ? 190 : static_cast<uint8_t>(y * 255 / kInputHeight);
            p[2] = disc ? 160 : static_cast<uint8_t>((frame * 3) & 255);
            p[3] = 255;
        }
    }
    texture.upload(kInputWidth, kInputHeight, pixels.data());
}

} // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (!(minutes > 0)) {
        return failWith("usage: qorfx_soak MINUTES [SEED [MODULE-NAME-PART]]");
    }
    // One heap for every thread: the resident figure then shows what is held, not how many
    // allocator arenas the worker threads of the moment happened to touch.
    mallopt(M_ARENA_MAX, 1);
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);
    // A minute for every slot to have met each size, analysers started, caches filled and the
    // modules' code paths run; the MINUTES are counted after it.
    const double warmUp = 60.0;
    const double duration = warmUp + minutes * 60.0;

    platform::HeadlessGlContext context;
    std::string error;
    if (!host::createHostContext(context, error)) {
        return failWith("no GL context: " + error);
    }
    // Each distinct plug-in message once: lifecycle messages would drown the figures.
    host::setPluginLogSink([](const char* line) {
        static std::set<std::string> seen;
        if (seen.insert(line).second) {
            std::fprintf(stderr, "plug-in: %s\n", line);
        }
    });
    std::vector<std::unique_ptr<host::PluginModule>> modules;
    for (const std::string& path : modulePaths()) {
        if (argc > 3 && path.find(argv[3]) == std::string::npos) {
            continue;
        }
        if (char* real = realpath(path.c_str(), nullptr)) {
            moduleFiles.emplace_back(real);
            std::free(real);
        }
        modules.push_back(std::make_unique<host::PluginModule>());
        if (!modules.back()->load(path, error)) {
            return failWith("cannot load " + path + ": " + error);
        }
    }
    host::HostTexture input;
    // Allocated larger than the picture, as hosts do.
    if (!input.create(512, 256)) {
        return failWith("cannot make the input texture");
    }
    const host::InputFrame frame{input.id(), kInputWidth, kInputHeight, 512, 256};
    glFinish();
    const host::GlObjects objectsBefore = host::liveGlObjects();
    const size_t threadsBefore = host::threadCount();

    std::vector<std::unique_ptr<soak::SoakSlot>> slots;
    for (const auto& module : modules) {
        for (int i = 0; i < kSlotsPerModule; ++i) {
            slots.push_back(std::make_unique<soak::SoakSlot>(*module, random));
            if (!slots.back()->open(error)) {
                return failWith(slots.back()->moduleName() + ": " + error);
            }
        }
    }

    // At each figure every instance is closed for a moment: what is held then cannot depend on
    // which analyser happened to have which network loaded, and whatever outlives the instances
    // shows. The figures with the instances live are printed beside it.
    const auto checkpoint = [&](const char* when, double seconds, int64_t frames, bool reopen,
                                Figures& closed) -> int {
        const Figures live = measure();
        for (auto& slot : slots) {
            slot->close();
        }
        closed = measure();
        std::printf(
            "%-6s %7.1f s %7lld frames | live: resident %6.1f MB, GL objects %4zu, threads %2zu | "
            "closed: resident %6.1f MB (heap %5.1f, in use %5.1f, anonymous %5.1f, modules %4.1f, other "
            "files %5.1f), GL objects %4zu, threads %2zu\n",
            when, seconds, static_cast<long long>(frames), live.resident / 1048576.0, live.glObjects,
            live.threads, closed.resident / 1048576.0, closed.split.heap / 1048576.0,
            closed.heapInUse / 1048576.0, closed.split.anonymous / 1048576.0, closed.split.ours / 1048576.0,
            closed.split.otherFiles / 1048576.0, closed.glObjects, closed.threads);
        std::fflush(stdout);
        const std::string leaked = host::objectsMissingFrom(host::liveGlObjects(), objectsBefore);
        if (!leaked.empty()) {
            return failWith("GL objects outlive their instances: " + leaked);
        }
        if (closed.threads > threadsBefore) {
            return failWith(std::to_string(closed.threads - threadsBefore) +
                            " threads outlive their instances");
        }
        for (auto& slot : slots) {
            if (reopen && !slot->open(error)) {
                return failWith(slot->moduleName() + ": " + error);
            }
        }
        return 0;
    };

    // Figures after warm-up, then evenly spaced to the end.
    const double every = std::min(kFigureEvery, (duration - warmUp) / (kLeastFigures - 1));
    std::vector<double> figureTimes;
    for (double t = warmUp; t < duration - every / 2; t += every) {
        figureTimes.push_back(t);
    }
    figureTimes.push_back(duration);
    std::sort(figureTimes.begin(), figureTimes.end());
    const Clock::time_point start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::vector<double> closedMb; // what the closed state holds at each figure
    size_t next = 0;              // the figure to take next
    int64_t frames = 0;
    while (next < figureTimes.size()) {
        drawInput(input, frames);
        for (auto& slot : slots) {
            if (!slot->frame(frame, error)) {
                return failWith(slot->moduleName() + ": " + error);
            }
            // De-instantiate and instantiate again, now and then right after a frame reached the
            // analyser's worker.
            if (random() % 200 == 0) {
                slot->close();
                if (host::threadCount() > threadsBefore + slots.size()) {
                    return failWith(slot->moduleName() + ": a thread outlives its instance");
                }
                if (!slot->open(error)) {
                    return failWith(slot->moduleName() + ": " + error);
                }
            }
        }
        ++frames;
        const double now = elapsed();
        if (now < figureTimes[next]) {
            continue;
        }
        const bool last = figureTimes.back() <= now;
        Figures closed;
        if (const int failed = checkpoint(next == 0 ? "start"
                                          : last    ? "end"
                                                    : "during",
                                          now, frames, !last, closed)) {
            return failed;
        }
        closedMb.push_back(closed.heldMb());
        // Several figures may fall due at once after a slow frame: each is taken once.
        while (next < figureTimes.size() && figureTimes[next] <= now) {
            ++next;
        }
    }
    input.release();

    int status = 0;
    // A frame slower than the figures' spacing leaves fewer of them.
    const size_t count = std::min(kFiguresPerEnd, closedMb.size());
    const double grown = medianOf(closedMb, closedMb.size() - count, count) - medianOf(closedMb, 0, count);
    std::printf(
        "closed state after warm-up: %+.1f MB (medians of the first and last %zu figures; at most %+.1f)\n",
        grown, count, kAllowedGrowthMb);
    if (grown > kAllowedGrowthMb) {
        status = failWith("resident memory grew by " + std::to_string(grown) + " MB after warm-up");
    }
    for (auto& module : modules) {
        module->unload();
    }
    return status;
}
