// What the frei0r modules are compared with: the same effect's FFGL module through plugMain in the
// test's own GL context, offline on the same clock, and the built-in clip's frames as frei0r hosts
// hand them over.
#pragma once

#include "tests/support/Frei0rHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::test {

using Frei0rFrame = std::vector<uint32_t>; // RGBA8888, top row first

// The built-in clip's picture at `seconds`, at any size.
Frei0rFrame clipFrame(int width, int height, double seconds);
// Its first `count` frames at `rate` frames a second.
std::vector<Frei0rFrame> clipFrames(int width, int height, int count, double rate);

// `inputs` through one new instance of the frei0r module, the host's time for frame i from `time`,
// after `settings` ("Name=value").
std::vector<Frei0rFrame> frei0rFrames(const Frei0rModule& module, int width, int height,
                                      const std::vector<Frei0rFrame>& inputs, const std::function<double(int)>& time,
                                      const std::vector<std::string>& settings = {});

// The FFGL module's frames for `inputs` at `rate` frames a second, with FFGL `settings`
// (name, value) made before the first; empty, with the reason, when the module fails.
std::vector<Frei0rFrame> ffglFrames(const std::string& module, int width, int height,
                                    const std::vector<Frei0rFrame>& inputs, double rate,
                                    const std::vector<std::pair<std::string, float>>& settings,
                                    std::string& error);

} // namespace qorfx::test
