// Show commands that arrive on other threads (OSC), handed to the render thread. The render
// thread only ever tries the lock: when another thread holds it, the commands wait for the next
// frame and the frame does not wait for them.
#pragma once

#include "tools/qorfx-live/ShowCommand.h"

#include <mutex>
#include <vector>

namespace qorfx::live {

class CommandQueue {
  public:
    // At most this many commands wait; more in one frame are dropped (a flood, not a performance).
    static constexpr size_t kCapacity = 1024;

    // False when the queue is full and the command was dropped.
    bool push(const ShowCommand& command);
    // Moves the waiting commands into `taken` (emptied first); false, without waiting, when another
    // thread holds the queue.
    bool tryTake(std::vector<ShowCommand>& taken);

  private:
    std::mutex mutex;
    std::vector<ShowCommand> waiting;
};

} // namespace qorfx::live
