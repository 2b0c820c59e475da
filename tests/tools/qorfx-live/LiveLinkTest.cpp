// qorfx-live in an Ableton Link session with a peer we did not write into qorfx-live: the peer
// (qorfx_link_peer, on the Link library) sets the tempo and qorfx-live follows; a tap in qorfx-live
// moves the peer. Run inside a network namespace of its own (in-private-network.sh), so Link's
// multicast never leaves the loopback interface.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

// The peer, in the background, its stdout in a file.
class Peer {
  public:
    Peer(const std::string& folder, const std::string& tempo, const std::string& seconds)
        : outPath((fs::path(folder) / "peer.out").string()) {
        pid = fork();
        if (pid == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            execl(QORFX_LINK_PEER, QORFX_LINK_PEER, tempo.c_str(), seconds.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Peer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    std::string out() const { return readFile(outPath); }
    bool waitFor(const std::string& text, double seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

  private:
    std::string outPath;
    pid_t pid = -1;
};

// The text after the last `prefix` in `text`, to the end of its line.
std::string lastAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.rfind(prefix);
    if (at == std::string::npos) {
        return {};
    }
    const size_t from = at + prefix.size();
    return text.substr(from, text.find('\n', from) - from);
}

TEST(LiveLink, FollowsAPeersTempoWithinASecondAndATapMovesThePeer) {
    const std::string folder = freshWorkFolder();
    LiveProcess live;
    live.start(folder, {"--link", "--no-controls", "--seconds", "60"});
    ASSERT_TRUE(live.waitForOutput("link: tempo 120.00 BPM, 0 peers")) << live.out() << live.err();

    const Peer peer(folder, "133", "60");
    ASSERT_TRUE(peer.waitFor("peer: set tempo 133.00", 30)) << peer.out();
    EXPECT_TRUE(live.waitForOutput("link: tempo 133.00 BPM, 1 peer", 1.0)) << live.out();

    // Four taps about 0.4 s apart: a tempo near 150 BPM, which becomes the session's.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sendKeys({"t"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_TRUE(live.waitForOutput("key: tap, tempo", 10)) << live.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string tapped = lastAfter(live.out(), "link: tempo ");
    ASSERT_NE(tapped.find(" BPM, 1 peer"), std::string::npos) << live.out();
    const std::string tempo = tapped.substr(0, tapped.find(' '));
    EXPECT_NE(tempo, "133.00") << live.out();
    EXPECT_TRUE(peer.waitFor("peer: tempo " + tempo + "\n", 5)) << "qorfx-live:\n"
                                                                << live.out() << "peer:\n"
                                                                << peer.out();
    quitWithEscape();
    EXPECT_EQ(live.finish(), 0) << live.err();
}

} // namespace

} // namespace qorfx::test
