// Seams into an analyser's worker for tests: a thread that cannot start, a slow, blocked or
// failing frame. The hooks are null in a module; set them before the instance that should see them
// starts its worker.
#pragma once

#include <atomic>

namespace fx {

struct WorkerSeams {
    // Asked before each start of a worker thread; false makes the start fail.
    std::atomic<bool (*)()> threadCanStart{nullptr};
    // Runs on the worker before each frame's analysis; may sleep, block or throw.
    std::atomic<void (*)()> beforeFrame{nullptr};

    // False when threadCanStart refuses this start.
    bool mayStartThread() const {
        const auto canStart = threadCanStart.load();
        return canStart == nullptr || canStart();
    }
    void runBeforeFrame() const {
        if (const auto hook = beforeFrame.load()) {
            hook();
        }
    }
};

} // namespace fx
