#include "tests/tools/qorfx-live/MidiPeerProcess.h"

#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorfx::test {

MidiPeerProcess::MidiPeerProcess(const std::string& folder)
    : outPath((std::filesystem::path(folder) / "midi-peer.out").string()),
      clientName("qorfx-midi-peer-" + std::to_string(getpid())), portName(clientName + ":out") {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[0], STDIN_FILENO);
        close(fds[1]);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        execl(QORFX_MIDI_PEER, QORFX_MIDI_PEER, clientName.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    input = fds[1];
    isReady = pid > 0 && waitFor("peer: ready\n", 0, 20.0);
}

MidiPeerProcess::~MidiPeerProcess() {
    if (input >= 0) {
        close(input);
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool MidiPeerProcess::run(const std::string& command, double seconds) {
    const size_t from = out().size();
    const std::string line = command + "\n";
    if (write(input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    return waitFor("peer: done " + command.substr(0, command.find(' ')) + "\n", from, seconds);
}

std::string MidiPeerProcess::out() const {
    return readFile(outPath);
}

bool MidiPeerProcess::waitFor(const std::string& text, size_t from, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::string said = out();
        if (said.size() > from && said.find(text, from) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace qorfx::test
