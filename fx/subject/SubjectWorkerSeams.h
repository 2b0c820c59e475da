// The subject worker's seams for tests: the shared ones (a thread that cannot start, a slow or
// failing frame), a look at what each frame published, and a shorter offline time limit.
#pragma once

#include "fx/core/WorkerSeams.h"
#include "fx/effect/SubjectInfo.h"

#include <atomic>
#include <cstdint>

namespace fx {

struct SubjectWorkerSeams : WorkerSeams {
    // Runs on the worker after each publish, with the record published (lock released).
    std::atomic<void (*)(const SubjectInfo&)> afterPublish{nullptr};
    // How long an offline frame waits for its analysis before it is drawn with the last mask.
    std::atomic<int32_t> offlineWaitMilliseconds{10000};
};

SubjectWorkerSeams& subjectWorkerSeams();

} // namespace fx
