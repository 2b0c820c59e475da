#include "tests/tools/qorfx-live/JackServer.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorfx::test {

namespace {

void quietly(const char*) {}

// Whether a client gets through to the server.
bool answers() {
    jack_status_t status{};
    // JACK 2 keeps a client's socket under its name alone: each test process's probe has its own.
    const std::string name = "qorfx-probe-" + std::to_string(getpid());
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

} // namespace

void JackServer::SetUp() {
    const std::string name = "qorfx-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    jack_set_error_function(&quietly);
    jack_set_info_function(&quietly);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // 128 frames at 48 kHz: MIDI moves every 2.7 ms.
        execlp("jackd", "jackd", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "128",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answers()) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "jackd did not start (is jackd2 installed?)";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void JackServer::TearDown() {
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }
}

} // namespace qorfx::test
