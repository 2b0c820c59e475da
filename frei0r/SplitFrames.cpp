#include "frei0r/SplitFrames.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace frei0r {

namespace {

struct LatestFrame {
    const void* instance;
    int32_t width;
    int32_t height;
    double hostTime;
};

std::mutex mutex;
std::vector<LatestFrame> latest; // one per instance that has drawn a frame

} // namespace

bool framesSplit(const void* instance, int32_t width, int32_t height, double previousHostTime, double hostTime) {
    const std::lock_guard<std::mutex> lock(mutex);
    bool split = false;
    LatestFrame* own = nullptr;
    for (LatestFrame& f : latest) {
        if (f.instance == instance) {
            own = &f;
        } else if (f.width == width && f.height == height) {
            split = split || (f.hostTime > previousHostTime && f.hostTime < hostTime);
        }
    }
    if (own == nullptr) {
        latest.push_back({instance, width, height, hostTime});
    } else {
        own->hostTime = hostTime;
    }
    return split;
}

void forgetFrames(const void* instance) {
    const std::lock_guard<std::mutex> lock(mutex);
    latest.erase(std::remove_if(latest.begin(), latest.end(),
                                [&](const LatestFrame& f) { return f.instance == instance; }),
                 latest.end());
}

} // namespace frei0r
