// A MIDI input port through RtMidi, on the ALSA sequencer or JACK, whichever this machine has: the
// ports listed as "alsa: NAME" and "jack: NAME", one opened by its name (or a part of it that names
// only one). RtMidi calls on its own thread (JACK's process thread, which must never wait): each
// message is stamped there and pushed into the ring without a lock. System exclusive and active
// sensing are ignored; the clock is kept.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/MidiRing.h"

#include <memory>
#include <string>
#include <vector>

namespace qorfx::live {

// "alsa: NAME" or "jack: NAME"; `problems` says which system could not be asked, and why.
std::vector<std::string> midiPorts(std::string& problems);

class MidiInput {
  public:
    MidiInput();
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Closes any port open, then opens the one `wanted` names; on failure none is open.
    bool open(const std::string& wanted, hosttool::Failure& failure);
    void close();
    bool isOpen() const;
    // The open port as listed; empty when none.
    const std::string& port() const { return opened; }
    MidiRing& ring() { return *messages; }

  private:
    struct Port;
    std::unique_ptr<Port> input;
    std::unique_ptr<MidiRing> messages; // apart, so the library's thread never writes near the rest
    std::string opened;
};

} // namespace qorfx::live
