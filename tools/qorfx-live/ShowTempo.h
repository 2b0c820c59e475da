// The show's tempo and bar: tapped, typed or sent over OSC, followed from live audio, taken from MIDI
// clock, or shared with an Ableton Link session on the local network. One leads, in this order:
// Link when on (a tempo tapped or typed here becomes the session's, for every peer, as Link peers
// do), then MIDI clock while its pulses come, then the audio's beat once the follower has locked on,
// then the taps.
#pragma once

#include "tools/qorfx-live/AudioBeatFollower.h"
#include "tools/qorfx-live/LinkSession.h"
#include "tools/qorfx-live/MidiClock.h"
#include "tools/qorfx-live/TapTempo.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace qorfx::live {

class ShowTempo {
  public:
    // A tap at `now` (seconds of the show's clock); a tempo the taps give goes to the session.
    void tap(double now);
    // False, changing nothing, for a tempo outside 20..400 BPM or not a number.
    bool setBpm(double bpm, double now);
    // Joins the session (with the present tempo, when it is the first peer) or leaves it; off, the
    // tempo goes on from the session's.
    void setLink(bool on, double now);
    bool linkOn() const { return link && link->enabled(); }
    // The beat of this follower's audio from now on (it must outlive the show).
    void followAudio(AudioBeatFollower* follower) { audio = follower; }
    // Where MIDI clock messages go.
    MidiClock& midiClock() { return clock; }

    enum class Leader { Link, MidiClock, Audio, Taps };
    // Which one led at the last update.
    Leader leader() const;

    // Once a frame, before the tempo is read: the leader's tempo and bar when the frame will be
    // shown, `displayDelay` seconds from now. Returns lines for the console when the session's tempo
    // or number of peers, the MIDI clock or the audio's tempo changed, else nothing.
    std::string update(double displayDelay);
    double bpm() const;
    // 0..1 through the bar at `now`; with Link on, the session's at the last update.
    double barPhase(double now) const;
    std::size_t peers() const { return linkOn() ? beat.peers : 0; }

  private:
    std::string followedAudio(double displayDelay);
    std::string followedClock(double displayDelay);

    TapTempo taps;
    std::unique_ptr<LinkSession> link; // made when Link is first switched on
    LinkSession::Beat beat;            // the session's, at the last update
    LinkSession::Beat said;            // the session's, as last told on the console
    AudioBeatFollower* audio = nullptr;
    AudioBeatFollower::Beat heard; // the audio's, at the last update
    double toldAudioBpm = 0.0;
    MidiClock clock;
    bool clockLeads = false; // at the last update
    double clockBpm = 0.0;
    double clockPhase = 0.0;
};

// "Link", "MIDI clock", "audio", "taps"
const char* leaderName(ShowTempo::Leader leader);

} // namespace qorfx::live
