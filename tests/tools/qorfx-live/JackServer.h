// A JACK server of the test process's own, on the dummy back end (no sound hardware): a name of its
// own (JACK_DEFAULT_SERVER is set to it, for the process and its children), so parallel tests never
// share one; started before the tests and ended after them, also when the process dies.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <sys/types.h>

namespace qorfx::test {

class JackServer : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

  private:
    pid_t server = -1;
};

} // namespace qorfx::test
