// The show's tempo and bar: tapped, typed or sent over OSC, followed from live audio, or shared with
// an Ableton Link session on the local network. With Link on, the session's tempo and bar phase are
// what the plug-in gets, and a tempo tapped or typed here becomes the session's, for every peer, as
// Link peers do. Otherwise the audio's beat, once the follower has locked on, wins over the taps.
#pragma once

#include "tools/qorfx-live/AudioBeatFollower.h"
#include "tools/qorfx-live/LinkSession.h"
#include "tools/qorfx-live/TapTempo.h"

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

    // Once a frame, before the tempo is read: with Link on, the session's tempo and bar when the frame
    // will be shown, `displayDelay` seconds from now, else the audio's. Returns a line for the console
    // when the session's tempo or number of peers or the audio's tempo changed, else nothing.
    std::string update(double displayDelay);
    double bpm() const;
    // 0..1 through the bar at `now`; with Link on, the session's at the last update.
    double barPhase(double now) const;
    std::size_t peers() const { return linkOn() ? beat.peers : 0; }

  private:
    std::string followedAudio(double displayDelay);

    TapTempo taps;
    std::unique_ptr<LinkSession> link; // made when Link is first switched on
    LinkSession::Beat beat;            // the session's, at the last update
    LinkSession::Beat said;            // the session's, as last told on the console
    AudioBeatFollower* audio = nullptr;
    AudioBeatFollower::Beat heard; // the audio's, at the last update
    double toldAudioBpm = 0.0;
};

} // namespace qorfx::live
