// The datamosh passes one by one: the effect linked in, rendered as the host adapter renders it, with
// GLEW's glUseProgram entry replaced by one that waits for the GL work and reads the clock first.
#include "tools/qorfx-bench/BenchInput.h"
#include "tools/qorfx-bench/FrameTiming.h"

#include "effects/datamosh/Datamosh.h"
#include "fx/core/LogChannel.h"
#include "fx/effect/EffectDescriptor.h"
#include "fx/effect/SubjectInfo.h"
#include "fx/gl/GlState.h"

#include <chrono>
#include <map>

namespace qorfx::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Every GL call of the effect runs on this thread, one frame at a time.
struct PassClock {
    PFNGLUSEPROGRAMPROC realUseProgram = nullptr;
    GLuint current = 0;
    Clock::time_point since;
    std::map<GLuint, double> ms;
};

PassClock passClock;

void GLAPIENTRY timedUseProgram(GLuint program) {
    glFinish();
    const Clock::time_point now = Clock::now();
    if (passClock.current != 0) {
        passClock.ms[passClock.current] +=
            std::chrono::duration<double, std::milli>(now - passClock.since).count();
    }
    passClock.current = program;
    passClock.since = now;
    passClock.realUseProgram(program);
}

// Installs the timing entry for its lifetime.
class UseProgramHook {
  public:
    UseProgramHook() {
        passClock = PassClock{};
        passClock.realUseProgram = __glewUseProgram;
        __glewUseProgram = &timedUseProgram;
    }
    ~UseProgramHook() { __glewUseProgram = passClock.realUseProgram; }
    UseProgramHook(const UseProgramHook&) = delete;
    UseProgramHook& operator=(const UseProgramHook&) = delete;
};

// The effect with its programs named, for the figures.
class OpenDatamosh : public fx::Datamosh {
  public:
    std::vector<std::pair<GLuint, const char*>> programs() const {
        return {{lumaProgram.id(), "mosh-luma"},
                {motionProgram.id(), "mosh-motion"},
                {updateProgram.id(), "mosh-update"},
                {mainProgram.id(), "composite"}};
    }
};

std::string initFailure;

void collectLog(char* message) {
    initFailure += initFailure.empty() ? "" : "; ";
    initFailure += message;
}

} // namespace

std::string timePasses(Size size, const RunSettings& run, PassFigures& figures) {
    BenchInput input;
    host::HostFramebuffer output;
    OpenDatamosh effect;
    std::vector<float> params;
    for (int i = 0; i < fx::effectDescriptor.paramCount; ++i) {
        params.push_back(fx::effectDescriptor.paramSpecs[i].defaultValue);
    }
    params.push_back(1.0f); // "Mix"
    const fx::SubjectInfo subject;

    fx::flushLog();
    initFailure.clear();
    fx::setLogSink(&collectLog);
    const bool ready = effect.initGL();
    fx::setLogSink(nullptr);
    std::string error;
    if (!ready) {
        error = "the datamosh effect failed to build its programs: " + initFailure;
    } else if (!input.create(size) ||
               !output.create(static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height))) {
        error = "cannot make the framebuffer and input for the pass timing";
    } else {
        const UseProgramHook hook;
        for (int frame = 0; frame < run.warmup + run.frames; ++frame) {
            if (frame == run.warmup) {
                passClock.ms.clear();
            }
            fx::FrameContext ctx;
            ctx.width = size.width;
            ctx.height = size.height;
            ctx.time = frame / 60.0;
            ctx.deltaTime = 1.0 / 60.0;
            ctx.frame = frame;
            ctx.inputTexture = input.frame(frame).texture;
            ctx.subject = &subject;
            ctx.hostFbo = output.fbo();
            ctx.params = params.data();
            output.bind();
            effect.render(ctx);
            // its glUseProgram(0) closes the composite
            fx::restoreGlState();
        }
        figures.size = size;
        for (const auto& [program, label] : effect.programs()) {
            figures.labels.push_back(label);
            figures.ms.push_back(passClock.ms[program] / run.frames);
        }
    }
    effect.releaseGL();
    output.release();
    input.release();
    return error;
}

} // namespace qorfx::bench
