// The subject analyser's own pipeline, linked into this program: fx::Subject offline on the
// bench's GL, so that each frame is captured, read back and analysed by the worker before it is
// drawn, and the step times are the ones the analysis reports with each result.
#include "tools/qorfx-bench/BenchInput.h"
#include "tools/qorfx-bench/FrameTiming.h"

#include "fx/effect/FrameContext.h"
#include "fx/subject/Subject.h"
#include "fx/subject/SubjectSizes.h"
#include "host/HostGl.h"

namespace qorfx::bench {

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;

void add(fx::AnalysisSteps& sum, const fx::AnalysisSteps& steps) {
    sum.tracking += steps.tracking;
    sum.landmarks += steps.landmarks;
    sum.landmarkRuns += steps.landmarkRuns;
    sum.detector += steps.detector;
    sum.selfie += steps.selfie;
    sum.placing += steps.placing;
    sum.measuring += steps.measuring;
    sum.face += steps.face;
    sum.maskBytes += steps.maskBytes;
}

void divide(fx::AnalysisSteps& sum, int frames) {
    for (double* ms : {&sum.tracking, &sum.landmarks, &sum.detector, &sum.selfie, &sum.placing, &sum.measuring,
                       &sum.face, &sum.maskBytes}) {
        *ms /= frames;
    }
}

// One cleanup path, safe whatever the run reached.
struct AnalyserRun {
    BenchInput input;
    host::HostFramebuffer output;
    fx::Subject subject;

    ~AnalyserRun() {
        subject.stopWorker();
        subject.releaseGL();
        input.release();
        output.release();
    }
};

} // namespace

std::string timeAnalyser(const hosttool::Picture* still, Size size, int32_t framing, const RunSettings& run,
                         int settle, AnalyserFigures& figures) {
    AnalyserRun r;
    const auto w = static_cast<uint32_t>(size.width);
    const auto h = static_cast<uint32_t>(size.height);
    if (!r.output.create(w, h) || !(still ? r.input.createStill(*still) : r.input.create(size)) ||
        !r.subject.initGL()) {
        return "cannot make the analyser, its input and output at " + std::to_string(size.width) + "x" +
               std::to_string(size.height);
    }
    r.subject.setOffline(true);
    const fx::SubjectSettings settings{fx::kPersonAi, framing, 0.0f, true};
    figures = AnalyserFigures{};
    figures.analysed = fx::subjectAnalysisSize(size.width, size.height);
    fx::AnalysisSteps sum;
    int detectorRuns = 0;
    int faceRuns = 0;
    int personFrames = 0;
    const int untimed = run.warmup + settle;
    for (int i = 0; i < untimed + run.frames; ++i) {
        const host::InputFrame& in = r.input.frame(i);
        fx::FrameContext ctx;
        ctx.width = size.width;
        ctx.height = size.height;
        ctx.time = i * kFrameSeconds;
        ctx.deltaTime = i == 0 ? 0.0 : kFrameSeconds;
        ctx.frame = i;
        ctx.inputTexture = in.texture;
        ctx.hostFbo = r.output.fbo();
        r.output.bind();
        r.subject.update(ctx, settings);
        if (i >= untimed) {
            const fx::AnalysisSteps& steps = r.subject.analysisSteps();
            add(sum, steps);
            detectorRuns += steps.detectorRan ? 1 : 0;
            faceRuns += steps.faceRan ? 1 : 0;
            personFrames += r.subject.presented().hasPerson ? 1 : 0;
        }
    }
    figures.landmarkRuns = static_cast<double>(sum.landmarkRuns) / run.frames;
    divide(sum, run.frames);
    figures.mean = sum;
    figures.detectorShare = static_cast<double>(detectorRuns) / run.frames;
    figures.faceShare = static_cast<double>(faceRuns) / run.frames;
    figures.personShare = static_cast<double>(personFrames) / run.frames;
    return "";
}

} // namespace qorfx::bench
