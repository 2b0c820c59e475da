#include "tools/qorfx-live/CommandQueue.h"

namespace qorfx::live {

bool CommandQueue::push(const ShowCommand& command) {
    std::lock_guard<std::mutex> lock(mutex);
    if (waiting.size() >= kCapacity) {
        return false;
    }
    waiting.push_back(command);
    return true;
}

bool CommandQueue::tryTake(std::vector<ShowCommand>& taken) {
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
