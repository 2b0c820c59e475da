// OSC to a qorfx-live under test: the UDP port it says it listens on, and a sender of messages (or
// of bytes that are not OSC) to that port on the loopback address.
#pragma once

#include "tests/tools/qorfx-live/LiveProcess.h"

#include <lo/lo.h>

#include <string>

namespace qorfx::test {

class OscSender {
  public:
    explicit OscSender(int port);
    ~OscSender();
    OscSender(const OscSender&) = delete;
    OscSender& operator=(const OscSender&) = delete;

    void number(const std::string& path, float value);
    void text(const std::string& path, const std::string& value);
    void bare(const std::string& path);
    // Bytes that are not an OSC packet.
    void raw(const std::string& bytes);

  private:
    int port;
    lo_address address;
};

// Waits for the line that names the port; the port, or -1 with a failed expectation.
int listeningPort(const LiveProcess& live);

} // namespace qorfx::test
