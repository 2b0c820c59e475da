#include "tools/host-tool/session/Pacer.h"

#include <thread>

namespace qorfx::hosttool {

Pacer::Pacer(bool paced, double frameSeconds) : realTime(paced), tolerance(frameSeconds) {}

bool Pacer::wait(double seconds) {
    if (!realTime) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (!started) {
        origin = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        started = true;
        return false;
    }
    const Clock::time_point due =
        origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (now < due) {
        std::this_thread::sleep_until(due);
        return false;
    }
    const bool late = std::chrono::duration<double>(now - due).count() > tolerance;
    if (late && !warmedUp) {
        // The first frame carries one-off work (shader compilation); start the schedule after it.
        origin += now - due;
        warmedUp = true;
        return false;
    }
    warmedUp = true;
    if (late && !fellBehind) {
        fellBehind = true;
        return true;
    }
    return false;
}

} // namespace qorfx::hosttool
