#include "tools/qorfx-live/LinkSession.h"

#include <ableton/Link.hpp>

#include <cmath>

namespace qorfx::live {

namespace {

constexpr double kQuantum = 4.0;

} // namespace

struct LinkSession::Session {
    explicit Session(double bpm) : link(bpm) {}
    ableton::Link link;
};

LinkSession::LinkSession(double bpm) : session(std::make_unique<Session>(bpm)) {}

LinkSession::~LinkSession() = default;

void LinkSession::enable(bool on) {
    session->link.enable(on);
}

bool LinkSession::enabled() const {
    return session->link.isEnabled();
}

LinkSession::Beat LinkSession::at(double ahead) const {
    ableton::Link& link = session->link;
    const auto state = link.captureAudioSessionState();
    const auto time = link.clock().micros() + std::chrono::microseconds(std::llround(ahead * 1e6));
    Beat beat;
    beat.bpm = state.tempo();
    beat.barPhase = state.phaseAtTime(time, kQuantum) / kQuantum;
    beat.peers = link.numPeers();
    return beat;
}

void LinkSession::setTempo(double bpm) {
    ableton::Link& link = session->link;
    auto state = link.captureAudioSessionState();
    state.setTempo(bpm, link.clock().micros());
    link.commitAudioSessionState(state);
}

} // namespace qorfx::live
