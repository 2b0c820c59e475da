// Parameter changes that arrive on other threads (OSC), handed to the render thread. The render
// thread only ever tries the lock: when another thread holds it, the changes wait for the next
// frame and the frame does not wait for them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace qorfx::live {

struct Control {
    enum class Kind { Set, Press, Bpm, Preset, Reinstantiate } kind = Kind::Set;
    int index = -1;     // Set and Press: the parameter
    double value = 0.0; // Set: the value; Bpm: the tempo
    std::string name;   // Preset: its name in the preset folder
};

class ControlQueue {
  public:
    // At most this many changes wait; more in one frame are dropped (a flood, not a performance).
    static constexpr size_t kCapacity = 1024;

    // False when the queue is full and the change was dropped.
    bool push(const Control& control);
    // Moves the waiting changes into `taken` (emptied first); false, without waiting, when another
    // thread holds the queue.
    bool tryTake(std::vector<Control>& taken);

  private:
    std::mutex mutex;
    std::vector<Control> waiting;
};

} // namespace qorfx::live
