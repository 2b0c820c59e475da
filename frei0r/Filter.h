// One frei0r instance: the framework's effect instance at the host's frame size, rendering every
// frame offline on the clip's clock, with a GL context of its own. The context is made on the first
// frame (hosts make throwaway instances only to read the parameters), current only inside a call
// (MLT moves instances between threads) and released with the instance. Frames come and go as
// straight RGBA, top row first: premultiplied, flipped and uploaded, drawn, read back and turned
// back.
#pragma once

#include "frei0r/Frei0rAbi.h"
#include "frei0r/FilterParams.h"
#include "frei0r/HostTime.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/RenderTarget.h"
#include "fx/instance/EffectInstance.h"
#include "platform/HeadlessGlContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frei0r {

class Filter {
  public:
    Filter(int32_t width, int32_t height);
    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void setParam(int index, ParamValue value);
    void getParam(int index, ParamValue value);
    void update(double hostTime, const uint32_t* in, uint32_t* out);

  private:
    // Things said once in an instance's life.
    enum Said : uint32_t {
        kSaidCounting = 1u << 0,
        kSaidOutOfOrder = 1u << 1,
        kSaidNoPixels = 1u << 2,
        kSaidBadIndex = 1u << 3,
        kSaidNoAlpha = 1u << 4,
    };
    bool sayOnce(Said what);
    // A refused value of parameter `index` is said the first time only.
    bool refusedFirst(size_t index);

    // With our context current: the context, the entry points, the frame's texture and target and
    // the effect's GL objects, on the first frame; false (said once) when any fails.
    bool startGl();
    void releaseGl();
    // The host's frame again: same time, same picture.
    bool repeatsLastFrame(double hostTime, const uint32_t* in) const;
    // The frame's seconds on the clip's clock; says once what the host's time turned out to be.
    double noteFrame(double hostTime);
    // Uploaded, drawn and read back; false when the instance drew nothing.
    bool draw(double seconds, const uint8_t* in, uint8_t* out);
    void setText(size_t index, const char* text);

    int32_t width;
    int32_t height;
    fx::EffectInstance instance;
    HostTime clock;
    double frameRate;
    double previousHostTime = 0.0;
    int64_t framesSeen = 0;
    std::vector<std::string> texts; // per parameter: the text a host reads back for a string
    std::vector<bool> refused;      // per parameter: a value of it was refused
    uint32_t said = 0;

    platform::HeadlessGlContext context;
    bool glStarted = false;
    bool glFailed = false;
    fx::GlTexture input;
    fx::RenderTarget output;
    std::vector<uint8_t> pixels; // the frame as GL holds it
    std::vector<uint8_t> lastInput; // the latest frame as the host gave it and as it went back
    std::vector<uint8_t> lastOutput;
};

} // namespace frei0r
