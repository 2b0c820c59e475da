#include "tests/fx/depth/ProbeHost.h"

#include "ffgl/PlugMain.h"
#include "fx/instance/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qorfx::test {

namespace {

// Far from the process clock's start, so instance times follow only the test's steps.
int64_t fakeNanoseconds = 1'000'000'000'000;

int64_t fakeClock() {
    return fakeNanoseconds;
}

ffgl::Mixed pointerInput(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

} // namespace

bool ProbeHost::start(uint32_t width, uint32_t height) {
    fx::setClockSource(&fakeClock);
    fakeNanoseconds += 10'000'000'000;
    ffgl::Viewport viewport{0, 0, width, height};
    const ffgl::Mixed result = plugMain(ffgl::kInstantiateGL, pointerInput(&viewport), nullptr);
    if ((reinterpret_cast<uintptr_t>(result.ptr) & 0xFFFFFFFFu) == ffgl::kFail) {
        return false;
    }
    instance = result.ptr;
    return output.create(width, height);
}

void ProbeHost::stop() {
    if (instance != nullptr) {
        plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, instance);
        instance = nullptr;
    }
    output.release();
}

void ProbeHost::advance(double seconds) {
    fakeNanoseconds += static_cast<int64_t>(seconds * 1e9 + 0.5);
}

std::vector<Rgba8> ProbeHost::frame(const ffgl::TextureRecord& input) {
    ffgl::TextureRecord record = input;
    ffgl::TextureRecord* inputs[1] = {&record};
    ffgl::ProcessOpenGLRecord frame{1, inputs, output.fbo()};
    output.bind();
    EXPECT_EQ(plugMain(ffgl::kProcessOpenGL, pointerInput(&frame), instance).u32, ffgl::kSuccess);
    return readPixelsRgba8(output.fbo(), static_cast<int>(output.width()), static_cast<int>(output.height()));
}

} // namespace qorfx::test
