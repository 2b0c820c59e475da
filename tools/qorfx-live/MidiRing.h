// MIDI messages handed from the MIDI library's thread (JACK's process thread, or ALSA's) to the render
// thread without a lock: a ring of fixed size for one writer and one reader, each index moved by
// only its own side. A full ring drops the new message and counts it; neither side ever waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace qorfx::live {

struct MidiMessage {
    int64_t nanoseconds = 0; // steady clock, when it arrived
    uint8_t bytes[3] = {0, 0, 0};
    uint8_t size = 0;
};

class MidiRing {
  public:
    static constexpr uint32_t kCapacity = 8192; // a power of two

    // The writer's side. False when the ring is full and the message was dropped.
    bool push(const MidiMessage& message);
    // The reader's side: the oldest message into `message`; false when there is none.
    bool pop(MidiMessage& message);
    // Messages dropped since the last call.
    uint64_t takeDropped() { return dropped.exchange(0, std::memory_order_relaxed); }

  private:
    std::array<MidiMessage, kCapacity> slots{};
    alignas(64) std::atomic<uint32_t> written{0}; // moved by the writer only
    alignas(64) std::atomic<uint32_t> read{0};    // moved by the reader only
    alignas(64) std::atomic<uint64_t> dropped{0};
};

} // namespace qorfx::live
