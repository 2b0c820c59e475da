// Seams into the subject worker for tests: a thread that cannot start, a slow or failing frame,
// a look at what each frame published, and a shorter offline time limit. The hooks are null in a
// module; set them before the instance that should see them starts its worker.
#pragma once

#include "fx/effect/SubjectInfo.h"

#include <atomic>
#include <cstdint>

namespace fx {

struct SubjectWorkerSeams {
    // Asked before each start of a worker thread; false makes the start fail.
    std::atomic<bool (*)()> threadCanStart{nullptr};
    // Runs on the worker before each frame's analysis; may sleep, block or throw.
    std::atomic<void (*)()> beforeFrame{nullptr};
    // Runs on the worker after each publish, with the record published (lock released).
    std::atomic<void (*)(const SubjectInfo&)> afterPublish{nullptr};
    // How long an offline frame waits for its analysis before it is drawn with the last mask.
    std::atomic<int32_t> offlineWaitMilliseconds{10000};
};

SubjectWorkerSeams& subjectWorkerSeams();

} // namespace fx
