// What the code under test writes to stderr (the frei0r modules' log), collected through a file
// the stream points to while the capture lives.
#pragma once

#include <cstdio>
#include <string>

namespace qorfx::test {

class StandardErrorCapture {
  public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Everything written since the capture began.
    std::string text() const;
    // How often `line` was written as a whole line.
    int count(const std::string& line) const;

  private:
    std::FILE* file = nullptr;
    int saved = -1;
};

} // namespace qorfx::test
