// The plug-in's latest log lines, kept for the control window; lines may come from any thread.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qorfx::live {

class LogTail {
  public:
    static constexpr size_t kLines = 8;

    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
        if (lines.size() > kLines) {
            lines.pop_front();
        }
    }
    std::vector<std::string> latest() const {
        std::lock_guard<std::mutex> lock(mutex);
        return {lines.begin(), lines.end()};
    }

  private:
    mutable std::mutex mutex;
    std::deque<std::string> lines;
};

} // namespace qorfx::live
