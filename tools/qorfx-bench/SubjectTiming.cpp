// The subject worker's analysis, step by step, on a synthetic picture.
#include "tools/qorfx-bench/FrameTiming.h"

#include "fx/subject/SubjectAnalysis.h"

#include <chrono>
#include <cmath>

namespace qorfx::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A figure-like bright shape on a darker gradient, bottom row first, then a 128x128 crop.
std::vector<uint8_t> syntheticFrame(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4 + 128 * 128 * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float dx = (static_cast<float>(x) - width * 0.5f) / (width * 0.15f);
            const float dy = (static_cast<float>(y) - height * 0.4f) / (height * 0.35f);
            const bool figure = dx * dx + dy * dy < 1.0f;
            uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(figure ? 220 : 40 + x / 4);
            p[1] = static_cast<uint8_t>(figure ? 170 : 60 + y / 4);
            p[2] = static_cast<uint8_t>(figure ? 140 : 90);
            p[3] = 255;
        }
    }
    for (size_t i = static_cast<size_t>(width) * height * 4; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    }
    return bytes;
}

} // namespace

std::vector<WorkerFigures> timeSubjectWorker(const RunSettings& run) {
    std::vector<WorkerFigures> all;
    fx::SubjectAnalysis analysis;
    for (const auto& [name, height] : {std::pair<const char*, int32_t>{"256x144", 144}, {"256x256", 256}}) {
        const std::vector<uint8_t> bytes = syntheticFrame(256, height);
        fx::AnalysisFrame frame;
        frame.pixels = bytes.data();
        frame.width = 256;
        frame.height = height;
        frame.hasFaceCrop = true;
        const float region[4] = {0.35f, 0.55f, 0.3f, 0.3f};
        std::copy(region, region + 4, frame.faceRegion);

        WorkerFigures figures{name};
        for (int i = 0; i < run.warmup + run.frames; ++i) {
            const Clock::time_point start = Clock::now();
            analysis.segment(frame);
            const Clock::time_point segmented = Clock::now();
            const float motion = analysis.steadyMask(frame);
            fx::SubjectInfo info = analysis.measure(frame, motion);
            const Clock::time_point measured = Clock::now();
            analysis.findFace(frame, info);
            const Clock::time_point faced = Clock::now();
            analysis.makeMaskBytes(frame);
            const Clock::time_point done = Clock::now();
            if (i >= run.warmup) {
                figures.network += ms(start, segmented);
                figures.face += ms(measured, faced);
                figures.rest += ms(segmented, measured) + ms(faced, done);
            }
        }
        figures.network /= run.frames;
        figures.face /= run.frames;
        figures.rest /= run.frames;
        all.push_back(figures);
    }
    return all;
}

} // namespace qorfx::bench
