// The built plug-in module driven the way a host drives it: loaded once per test binary through
// plugMain and SetLogCallback (host/), instances on the real GL context, host framebuffers and input
// textures made here, and the checks a host makes after each call.
#pragma once

#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/Picture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::test {

// Pictures here are RGBA8 premultiplied, bottom row first, as GL reads them back.
Picture makePicture(int width, int height, const std::function<void(int x, int y, uint8_t* rgba)>& fill);

Picture crop(const Picture& picture, int x, int y, int width, int height);

// The pictures side by side, left to right, on one canvas of the tallest height.
Picture sideBySide(const std::vector<Picture>& pictures);

// Opaque and smooth: red across, green up, blue in slow waves. A datamosh keyframe reproduces it
// closely at any working size, so the live picture can be told from garbage pixel by pixel.
Picture gradientPicture(int width, int height);

// An input texture of the host: the picture in the lower-left corner of a possibly larger texture.
struct HostInput {
    host::HostTexture texture;
    host::InputFrame frame;

    void create(const Picture& picture, uint32_t hardwareWidth, uint32_t hardwareHeight);
    void upload(const Picture& picture);
    void release() { texture.release(); }
};

// Fixture: the module loaded before the first test and unloaded after the last; the plug-in's log
// lines are collected and any line fails the test that caused it.
class HostTest : public GlTest {
  protected:
    static void SetUpTestSuite();
    void TearDown() override;

    static const host::PluginModule& module();
    // Index of the parameter with this host name; fails the test when there is none.
    static uint32_t parameterIndex(const char* name);

    // Binds the framebuffer and sets the viewport, as a host does before every plug-in call.
    static void bindHost(const host::HostFramebuffer& output) { output.bind(); }
    // What a host may rely on after a call: no GL error, its framebuffer bound for drawing and
    // reading, the default state; each difference fails the test, naming the call.
    static void expectHostStateAfter(const std::string& call, GLuint hostFbo);

    // One frame: binds the host framebuffer, calls process (17), checks it succeeded, the state, and
    // the viewport at the whole output.
    static void renderFrame(host::PluginInstance& instance, const HostInput& input,
                            const host::HostFramebuffer& output, const std::string& label);
};

Picture readPicture(const host::HostFramebuffer& output);

// Pixels of `actual` that are not `expected` with every colour darkened by at most `maxDarkening`
// (a share, 0..1) and alpha kept, one level of rounding allowed: the live picture under the
// composite's scanlines. Reports at most a few pixels; "" when all match.
std::string differencesFromLive(const Picture& actual, const Picture& expected, float maxDarkening);

// Heap bytes in use by the process (the GL driver keeps textures there too).
size_t heapBytesInUse();

} // namespace qorfx::test
