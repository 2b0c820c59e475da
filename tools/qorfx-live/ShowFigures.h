// What a long show must not pile up, said every few minutes (--figures): resident memory, the GL
// objects alive in the show's context and the process's threads, each beside its first figure,
// and the pacing since the last line.
#pragma once

#include "tools/qorfx-live/FramePacing.h"

#include <cstddef>
#include <cstdio>

namespace qorfx::live {

class ShowFigures {
  public:
    // Every `everySeconds` of the show; 0 says nothing.
    ShowFigures(double everySeconds, std::FILE* out) : every(everySeconds), out(out), next(everySeconds) {}

    // After each shown frame, on the render thread with the show's context current: prints
    // "figures: 300 s, resident 351.2 MB (+0.0), GL objects 455 (+0), threads 41 (+0), 59.9 frames
    // a second, longest gap 25.1 ms" when a line is due.
    void shown(double now, ShowClock::time_point at);

  private:
    double every;
    std::FILE* out;
    double next;
    bool haveFirst = false;
    size_t firstResident = 0;
    size_t firstGlObjects = 0;
    size_t firstThreads = 0;
    FrameStats interval;
};

} // namespace qorfx::live
