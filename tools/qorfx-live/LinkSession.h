// The show's part in an Ableton Link session on the local network: the shared tempo and bar
// (quantum 4) read at each frame, and tempo changes sent to the other peers. Link's own threads do
// the network; the render thread only captures and commits the session state with the calls Link
// makes for a realtime thread, which never block. Only one thread may use an instance.
#pragma once

#include <cstddef>
#include <memory>

namespace qorfx::live {

class LinkSession {
  public:
    // Joins no session until enabled.
    explicit LinkSession(double bpm);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    void enable(bool on);
    bool enabled() const;

    struct Beat {
        double bpm = 0.0;
        double barPhase = 0.0; // 0..1 through the session's bar of 4 beats, now
        std::size_t peers = 0;
    };
    // The session's beat `ahead` seconds from now (when the frame being made will be shown).
    Beat at(double ahead) const;
    // The session's tempo from now on, for every peer.
    void setTempo(double bpm);

  private:
    struct Session;
    std::unique_ptr<Session> session;
};

} // namespace qorfx::live
