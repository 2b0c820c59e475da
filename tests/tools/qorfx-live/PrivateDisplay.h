// A private X server for a test process, on a display number it picks itself (-displayfd), so
// parallel tests never collide; DISPLAY is set to it, and it ends with the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/types.h>

namespace qorfx::test {

class PrivateDisplay : public ::testing::Environment {
  public:
    // `command` is the server and its options; "-displayfd N" is added.
    explicit PrivateDisplay(std::vector<std::string> command) : command(std::move(command)) {}
    void SetUp() override;
    void TearDown() override;

  protected:
    // After the server is up, with DISPLAY set.
    virtual void prepare() {}

  private:
    std::vector<std::string> command;
    pid_t server = -1;
};

} // namespace qorfx::test
