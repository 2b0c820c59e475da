/*
 * Rewrites the console's progress line from the frame count, at most once per 200 ms and only on a
 * terminal.
 */
#include "tools/host-tool/command-line/Progress.h"

#include <cstdio>

namespace qorfx::hosttool {

Progress::Progress(Console& out, int64_t expectedFrames) : console(out), expected(expectedFrames) {}

void Progress::update(int64_t framesDone) {
    const Clock::time_point now = Clock::now();
    if (!console.isTerminal() || now - shown < std::chrono::milliseconds(200)) {
        return;
    }
    shown = now;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    // The rate is the average since construction, not the current speed.
    const double fps = elapsed > 0 ? static_cast<double>(framesDone) / elapsed : 0.0;
    char text[128];
    if (expected > 0 && fps > 0) {
        // 100 of 300 frames after 4 s is 25 fps, so the 200 left take 8 s. Past the expected count
        // the remainder stays 0 instead of turning negative.
        const double left = static_cast<double>(expected > framesDone ? expected - framesDone : 0) / fps;
        std::snprintf(text, sizeof text, "frame %lld/%lld  %.1f fps  ETA %.0f s",
                      static_cast<long long>(framesDone), static_cast<long long>(expected), fps, left);
    } else {
        std::snprintf(text, sizeof text, "frame %lld  %.1f fps", static_cast<long long>(framesDone), fps);
    }
    console.progress(text);
}

void Progress::finish() {
    console.endProgress();
}

} // namespace qorfx::hosttool
