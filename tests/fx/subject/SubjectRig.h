// The subject analyser end to end, in this process: the host adapter with the descriptor linked
// into the test (the mask-view test effect, which draws the mask it gets and records the
// measurements, or a module's own), a clock the test drives, and seams into the worker.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "host/HostGl.h"
#include "tests/support/Picture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace qorfx::test {

// Parameter numbers: the test effect has none of its own.
constexpr uint32_t kMixParam = 0;
constexpr uint32_t kPersonParam = 1;
constexpr uint32_t kEdgeSoftParam = 2;

// With the mask-view test descriptor: what its effect received on its last frame (any instance).
struct EffectView {
    fx::SubjectInfo subject;
    bool maskIsPerson = false;
    int64_t frames = 0;
};
const EffectView& lastEffectView();
// Starts a test from a clean view, not the one the previous test's instance left.
void forgetEffectView();

// The clock every instance reads; starts far from zero, moves only when told.
void advanceTestClock(double seconds);

// Pictures here are top row first, as files are.
Picture flatPicture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

class SubjectRig {
  public:
    // An instance with a width x height viewport and its output framebuffer.
    SubjectRig(int32_t width, int32_t height);
    ~SubjectRig();
    SubjectRig(const SubjectRig&) = delete;
    SubjectRig& operator=(const SubjectRig&) = delete;

    bool ok() const { return instance != nullptr; }
    void set(uint32_t index, float value);
    void setInput(const Picture& picture);
    // The host's beat information (tempo, bar phase 0..1).
    void setBeat(float bpm, float barPhase);
    // Asks the instance for offline rendering; true when it took it.
    bool renderOffline();
    // One host frame after `seconds` on the test clock and on the host's time, which goes with
    // every frame; true when the instance answered success.
    bool frame(double seconds = 1.0 / 60.0);
    // Frames 1/30 s apart, a millisecond of real time between them, until done() or the time limit.
    bool framesUntil(const std::function<bool()>& done, double limitSeconds = 60.0);
    // What the effect drew, RGBA, top row first.
    Picture output() const;
    // Its red channel: the mask the mask-view effect drew.
    std::vector<uint8_t> mask() const;
    // The host's GL de-initialisation and initialisation of this instance.
    void reinitialiseGl();

    int32_t width() const { return outputWidth; }
    int32_t height() const { return outputHeight; }

  private:
    void* instance = nullptr;
    int32_t outputWidth;
    int32_t outputHeight;
    host::HostFramebuffer framebuffer;
    host::HostTexture input;
    Picture inputPicture;
    double hostTime = 0.0;
};

// Records every result the workers publish.
class PublishedResults {
  public:
    PublishedResults();
    ~PublishedResults();
    size_t count();
    fx::SubjectInfo at(size_t index);

  private:
    static void record(const fx::SubjectInfo& info);
};

// Holds each worker at the start of its frames until opened. Opens by itself after a minute so a
// broken test cannot hang; timedOut() tells.
class WorkerGate {
  public:
    WorkerGate();
    ~WorkerGate();
    void open();
    // Frames that reached the gate so far.
    int entered();
    bool timedOut();

  private:
    static void wait();
};

// Threads of this process now.
int threadCount();

} // namespace qorfx::test
