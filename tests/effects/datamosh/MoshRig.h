// Drives a Datamosh on the real GL context frame by frame, the way the host adapter does, and
// reads its pictures back. Pictures are RGBA8, premultiplied, bottom row first.
#pragma once

#include "effects/datamosh/Datamosh.h"
#include "effects/datamosh/DatamoshParams.h"
#include "effects/datamosh/DatamoshSizes.h"
#include "fx/effect/SubjectInfo.h"
#include "tests/support/GlTestContext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qorfx::test {

// Datamosh with its programs, history and targets open to the tests.
class OpenDatamosh : public fx::Datamosh {
  public:
    using Datamosh::lastBarPhase;
    using Datamosh::lastKeyTime;
    using Datamosh::luma;
    using Datamosh::lumaIndex;
    using Datamosh::lumaReset;
    using Datamosh::mosh;
    using Datamosh::moshIndex;
    using Datamosh::moshReset;
    using Datamosh::motion;
    using Datamosh::prevKeyButton;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba8> pixels;

    Rgba8& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba8& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::ostream& operator<<(std::ostream& os, const Rgba8& c);

Picture flatPicture(int width, int height, Rgba8 colour);

// Grey levels given per analysis pixel, each spread over a 2x2 block of output pixels, so that an
// output of twice the size (up to 1280 px) has exactly these levels as its analysis picture.
Picture analysisPicture(int analysisWidth, int analysisHeight, const std::function<uint8_t(int, int)>& level);

// White noise: an independent level in 16..239 for every point and seed.
uint8_t noiseLevel(uint32_t seed, int x, int y);

constexpr int kMixParam = fx::kScanlinesParam + 1;
using Params = std::array<float, kMixParam + 1>;

// The parameter values a new instance starts with (the descriptor's defaults), "Mix" 1.
Params defaultParams();

// Holds the effect and a host framebuffer of the output size; every frame uploads its own input.
class MoshRig {
  public:
    OpenDatamosh effect;
    Params params = defaultParams();
    fx::SubjectInfo subject;
    int64_t frame = 0;

    // Builds the effect's programs; false after adding a failure with the logged reasons.
    bool init();
    // One processed frame with the picture as the whole input texture and as the output size.
    void render(const Picture& input, double time, float barPhase = 0.0f);
    // One processed frame with `input` a larger texture of which the picture uses texMax.
    void render(const Picture& input, int outputWidth, int outputHeight, float texMaxX, float texMaxY,
                double time, float barPhase);
    // Deletes every GL object of the rig and the effect.
    void release();

    // The working sizes of the last frame.
    fx::DatamoshSizes sizes() const;
    // The framebuffer the composite was drawn into.
    std::vector<Rgba8> output() const;
    // The latest mosh picture, at the mosh size.
    Picture moshPicture() const;
    // The latest analysis picture (red of the GL_R8 target), at the analysis size.
    std::vector<uint8_t> analysisLevels() const;
    // The latest motion field: four floats per block, bottom row first.
    std::vector<float> motionField() const;

  private:
    TestTarget host;
};

// Fixture: a rig whose GL objects are released after each test.
class MoshTest : public GlTest {
  protected:
    void TearDown() override { rig.release(); }

    MoshRig rig;
};

// A test-name-safe form of a case name: its letters and digits, words joined in camel case.
std::string caseName(const char* name);

// Whether every vector of a motion field is (0, 0).
bool allStatic(const std::vector<float>& field);

} // namespace qorfx::test
