// Another Link peer for the tests, on the Link library as any app would be: joins the session, sets
// TEMPO once another peer is there, then prints the session's tempo each time it changes, until
// SECONDS have passed.
//   qorfx_link_peer TEMPO SECONDS
#include <ableton/Link.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qorfx_link_peer TEMPO SECONDS\n");
        return 2;
    }
    const double tempo = std::atof(argv[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    ableton::Link link(tempo);
    link.enable(true);
    bool set = false;
    double told = 0.0;
    while (std::chrono::steady_clock::now() < end) {
        if (!set && link.numPeers() > 0) {
            auto state = link.captureAppSessionState();
            state.setTempo(tempo, link.clock().micros());
            link.commitAppSessionState(state);
            std::printf("peer: set tempo %.2f\n", tempo);
            set = true;
        }
        const double now = link.captureAppSessionState().tempo();
        if (std::fabs(now - told) >= 0.005) {
            std::printf("peer: tempo %.2f\n", now);
            told = now;
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
