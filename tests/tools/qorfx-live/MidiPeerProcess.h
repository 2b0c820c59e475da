// The MIDI peer (MidiPeer.cpp) run by a test: its commands written to its stdin, its lines read
// from a file, waited for with a deadline.
#pragma once

#include <string>

#include <sys/types.h>

namespace qorfx::test {

class MidiPeerProcess {
  public:
    // Starts the peer, its stdout in `folder`; waits for its port.
    explicit MidiPeerProcess(const std::string& folder);
    // Its port, "qorfx-midi-peer-PID:out": JACK 2 keeps a client's socket under its name alone, so
    // peers of tests running side by side each have their own.
    const std::string& port() const { return portName; }
    ~MidiPeerProcess();
    MidiPeerProcess(const MidiPeerProcess&) = delete;
    MidiPeerProcess& operator=(const MidiPeerProcess&) = delete;

    bool ready() const { return isReady; }
    // Sends one command line; waits up to `seconds` for it to be done.
    bool run(const std::string& command, double seconds = 30.0);
    std::string out() const;

  private:
    bool waitFor(const std::string& text, size_t from, double seconds) const;

    pid_t pid = -1;
    int input = -1;
    std::string outPath;
    std::string clientName;
    std::string portName;
    bool isReady = false;
};

} // namespace qorfx::test
