#include "tools/qorfx-live/ControlQueue.h"

namespace qorfx::live {

bool ControlQueue::push(const Control& control) {
    std::lock_guard<std::mutex> lock(mutex);
    if (waiting.size() >= kCapacity) {
        return false;
    }
    waiting.push_back(control);
    return true;
}

bool ControlQueue::tryTake(std::vector<Control>& taken) {
    taken.clear();
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    // Exchanged, so the buffers' capacity is kept on both sides.
    waiting.swap(taken);
    return true;
}

} // namespace qorfx::live
