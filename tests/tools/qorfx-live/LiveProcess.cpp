#include "tests/tools/qorfx-live/LiveProcess.h"

#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

using Clock = std::chrono::steady_clock;

bool waitForText(const std::string& path, const std::string& text, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (readFile(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

void LiveProcess::interrupt() const {
    if (pid > 0) {
        kill(pid, SIGINT);
    }
}

LiveProcess::~LiveProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void LiveProcess::start(const std::string& folder, const std::vector<std::string>& args) {
    outPath = (fs::path(folder) / ".live-stdout").string();
    errPath = (fs::path(folder) / ".live-stderr").string();
    // Gone before the child starts, so no wait can read an earlier run's lines.
    fs::remove(outPath);
    fs::remove(errPath);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(QORFX_LIVE)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(QORFX_LIVE, argv.data());
        _exit(127);
    }
}

bool LiveProcess::waitForOutput(const std::string& text, double seconds) const {
    return waitForText(outPath, text, seconds);
}

bool LiveProcess::waitForError(const std::string& text, double seconds) const {
    return waitForText(errPath, text, seconds);
}

int LiveProcess::finish(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
}

std::string LiveProcess::out() const {
    return readFile(outPath);
}

std::string LiveProcess::err() const {
    return readFile(errPath);
}

LiveRun runLive(const std::string& folder, const std::vector<std::string>& args) {
    LiveProcess live;
    live.start(folder, args);
    LiveRun run;
    run.exitCode = live.finish();
    run.out = live.out();
    run.err = live.err();
    return run;
}

bool sendKeys(const std::vector<std::string>& keys) {
    std::string command = "timeout 30 xdotool search --sync --onlyvisible --name '^qorfx-live$' windowfocus "
                          "--sync key --delay 60";
    for (const auto& key : keys) {
        command += " '" + key + "'";
    }
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void quitWithEscape() {
    sendKeys({"Escape"});
    // The window closes on the press, and the release can be lost with it: the server, which keeps
    // its state from run to run, would take Escape as held in the next run.
    std::system("timeout 10 xdotool keyup Escape >/dev/null 2>&1");
}

long long numberAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + prefix.size());
}

} // namespace qorfx::test
