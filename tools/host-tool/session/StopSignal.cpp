/*
 * Keeps the latest stop signal in one atomic, where 0 means none; requestStop sets it and
 * checkNotStopped turns it into a failure. Nothing here sets it back to 0, so a stop stays asked.
 */
#include "tools/host-tool/session/StopSignal.h"

#include <atomic>
#include <csignal>

namespace qorfx::hosttool {

namespace {

std::atomic<int> stopSignal{0};

extern "C" void onStopSignal(int signal) {
    requestStop(signal);
}

} // namespace

void watchStopSignals() {
    std::signal(SIGINT, &onStopSignal);
    std::signal(SIGTERM, &onStopSignal);
}

void requestStop(int signal) {
    stopSignal = signal;
}

bool checkNotStopped(int64_t frames, const std::string& after, Failure& failure) {
    // Read once, so the test and the message agree even if another signal arrives in between.
    const int signal = stopSignal;
    if (signal == 0) {
        return true;
    }
    const bool terminated = signal == SIGTERM;
    return fail(failure, terminated ? ExitCode::Terminated : ExitCode::Interrupted,
                std::string(terminated ? "terminated" : "interrupted") + " after " + std::to_string(frames) +
                    " frames" + after);
}

} // namespace qorfx::hosttool
