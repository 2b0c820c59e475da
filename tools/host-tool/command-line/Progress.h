// The progress line: frame, frames per second and the time left, a few times a second.
#pragma once

#include "tools/host-tool/command-line/Console.h"

#include <chrono>
#include <cstdint>

namespace qorfx::hosttool {

class Progress {
  public:
    // `expectedFrames` 0 when unknown: no total and no time left are shown.
    Progress(Console& console, int64_t expectedFrames);
    void update(int64_t framesDone);
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    Console& console;
    int64_t expected;
    Clock::time_point started = Clock::now();
    Clock::time_point shown;
};

} // namespace qorfx::hosttool
