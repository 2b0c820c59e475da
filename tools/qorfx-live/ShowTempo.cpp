#include "tools/qorfx-live/ShowTempo.h"

#include <cmath>
#include <cstdio>

namespace qorfx::live {

void ShowTempo::tap(double now) {
    const double before = taps.bpm();
    taps.tap(now);
    // The first tap of a run gives no tempo: the session's stays.
    if (linkOn() && taps.bpm() != before) {
        link->setTempo(taps.bpm());
        beat.bpm = taps.bpm();
    }
}

bool ShowTempo::setBpm(double bpm, double now) {
    if (!taps.setBpm(bpm, now)) {
        return false;
    }
    if (linkOn()) {
        link->setTempo(bpm);
        beat.bpm = bpm;
    }
    return true;
}

void ShowTempo::setLink(bool on, double now) {
    if (on == linkOn()) {
        return;
    }
    if (on) {
        if (!link) {
            link = std::make_unique<LinkSession>(taps.bpm());
        } else {
            link->setTempo(taps.bpm());
        }
        link->enable(true);
        beat = link->at(0.0);
        said = LinkSession::Beat{};
        return;
    }
    link->enable(false);
    taps.setBpm(beat.bpm, now);
}

std::string ShowTempo::update(double displayDelay) {
    if (!linkOn()) {
        return followedAudio(displayDelay);
    }
    beat = link->at(displayDelay);
    // Tempo ramps and clock noise move the last digits: only a change one could hear is told.
    if (std::fabs(beat.bpm - said.bpm) < 0.005 && beat.peers == said.peers) {
        return {};
    }
    said = beat;
    char line[80];
    std::snprintf(line, sizeof line, "link: tempo %.2f BPM, %zu %s", beat.bpm, beat.peers,
                  beat.peers == 1 ? "peer" : "peers");
    return line;
}

std::string ShowTempo::followedAudio(double displayDelay) {
    if (audio == nullptr) {
        return {};
    }
    std::string line;
    if (const std::string ending = audio->takeEnding(); !ending.empty()) {
        line = "audio: " + ending + "; the beat goes on as it was\n";
    }
    heard = audio->at(AudioBeatFollower::Clock::now() +
                      std::chrono::duration_cast<AudioBeatFollower::Clock::duration>(
                          std::chrono::duration<double>(displayDelay)));
    // The follower moves the tempo a little at each beat: told when it has moved half a beat a minute.
    if (heard.locked && std::fabs(heard.bpm - toldAudioBpm) >= 0.5) {
        toldAudioBpm = heard.bpm;
        char text[48];
        std::snprintf(text, sizeof text, "audio: tempo %.1f BPM", heard.bpm);
        line += text;
    }
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    return line;
}

double ShowTempo::bpm() const {
    return linkOn() ? beat.bpm : heard.locked ? heard.bpm : taps.bpm();
}

double ShowTempo::barPhase(double now) const {
    return linkOn() ? beat.barPhase : heard.locked ? heard.barPhase : taps.barPhase(now);
}

} // namespace qorfx::live
