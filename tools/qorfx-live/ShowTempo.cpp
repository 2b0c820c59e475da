#include "tools/qorfx-live/ShowTempo.h"

#include <algorithm>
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
    std::string lines = followedClock(displayDelay);
    const auto join = [&lines](const std::string& more) {
        return lines.empty() ? more : more.empty() ? lines : lines + "\n" + more;
    };
    if (!linkOn()) {
        return join(followedAudio(displayDelay));
    }
    beat = link->at(displayDelay);
    // Tempo ramps and clock noise move the last digits: only a change one could hear is told.
    if (std::fabs(beat.bpm - said.bpm) < 0.005 && beat.peers == said.peers) {
        return lines;
    }
    said = beat;
    char line[80];
    std::snprintf(line, sizeof line, "link: tempo %.2f BPM, %zu %s", beat.bpm, beat.peers,
                  beat.peers == 1 ? "peer" : "peers");
    return join(line);
}

std::string ShowTempo::followedClock(double displayDelay) {
    const auto shownAt = MidiClock::Clock::now() + std::chrono::duration_cast<MidiClock::Clock::duration>(
                                                       std::chrono::duration<double>(displayDelay));
    clockLeads = clock.leads(shownAt);
    if (clockLeads) {
        clockBpm = clock.bpm();
        clockPhase = clock.barPhase(shownAt);
    }
    std::string lines;
    std::string news = clock.takeNews();
    for (size_t from = 0; from < news.size();) {
        const size_t end = std::min(news.find('\n', from), news.size());
        lines += (lines.empty() ? "" : "\n") + std::string("midi clock: ") + news.substr(from, end - from);
        from = end + 1;
    }
    return lines;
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

ShowTempo::Leader ShowTempo::leader() const {
    return linkOn() ? Leader::Link : clockLeads ? Leader::MidiClock : heard.locked ? Leader::Audio : Leader::Taps;
}

double ShowTempo::bpm() const {
    switch (leader()) {
    case Leader::Link:
        return beat.bpm;
    case Leader::MidiClock:
        return clockBpm;
    case Leader::Audio:
        return heard.bpm;
    case Leader::Taps:
        break;
    }
    return taps.bpm();
}

double ShowTempo::barPhase(double now) const {
    switch (leader()) {
    case Leader::Link:
        return beat.barPhase;
    case Leader::MidiClock:
        return clockPhase;
    case Leader::Audio:
        return heard.barPhase;
    case Leader::Taps:
        break;
    }
    return taps.barPhase(now);
}

const char* leaderName(ShowTempo::Leader leader) {
    switch (leader) {
    case ShowTempo::Leader::Link:
        return "Link";
    case ShowTempo::Leader::MidiClock:
        return "MIDI clock";
    case ShowTempo::Leader::Audio:
        return "audio";
    case ShowTempo::Leader::Taps:
        break;
    }
    return "taps";
}

} // namespace qorfx::live
