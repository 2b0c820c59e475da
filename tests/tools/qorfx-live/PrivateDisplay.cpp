#include "tests/tools/qorfx-live/PrivateDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorfx::test {

void PrivateDisplay::SetUp() {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        // Also ended when the test process dies without tearing down.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& arg : command) {
            argv.push_back(arg.data());
        }
        std::string displayFd = "-displayfd";
        argv.push_back(displayFd.data());
        argv.push_back(const_cast<char*>(fd.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && (number.empty() || number.back() != '\n')) {
        if (poll(&wait, 1, 100) > 0) {
            char c = 0;
            if (read(pipeFds[0], &c, 1) != 1) {
                break;
            }
            number += c;
        }
    }
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty() || number.back() != '\n')
        << command[0] << " did not start (is it installed?)";
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    prepare();
}

void PrivateDisplay::TearDown() {
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }
}

} // namespace qorfx::test
