// Collects what the code under test sends through fx::log. The constructor makes the test thread
// the host thread (fx::flushLog), so messages raised on it are delivered at once.
#pragma once

#include "fx/core/LogChannel.h"

#include <string>
#include <vector>

namespace qorfx::test {

class LogCapture {
  public:
    LogCapture() {
        fx::flushLog();
        fx::setLogSink(&LogCapture::receive);
        received().clear();
    }
    ~LogCapture() { fx::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything delivered so far, oldest first.
    const std::vector<std::string>& messages() {
        fx::flushLog();
        return received();
    }
    void clear() { received().clear(); }

  private:
    static std::vector<std::string>& received() {
        static std::vector<std::string> list;
        return list;
    }
    static void receive(char* message) { received().emplace_back(message); }
};

} // namespace qorfx::test
