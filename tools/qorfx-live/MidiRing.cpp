#include "tools/qorfx-live/MidiRing.h"

namespace qorfx::live {

static_assert((MidiRing::kCapacity & (MidiRing::kCapacity - 1)) == 0, "the ring's size is a power of two");

bool MidiRing::push(const MidiMessage& message) {
    const uint32_t at = written.load(std::memory_order_relaxed);
    if (at - read.load(std::memory_order_acquire) >= kCapacity) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    slots[at & (kCapacity - 1)] = message;
    // The slot is filled before the reader can see it.
    written.store(at + 1, std::memory_order_release);
    return true;
}

bool MidiRing::pop(MidiMessage& message) {
    const uint32_t at = read.load(std::memory_order_relaxed);
    if (at == written.load(std::memory_order_acquire)) {
        return false;
    }
    message = slots[at & (kCapacity - 1)];
    // The slot is copied out before the writer can fill it again.
    read.store(at + 1, std::memory_order_release);
    return true;
}

} // namespace qorfx::live
