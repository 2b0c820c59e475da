// The first audio track of a file or an audio device (FFmpeg's "alsa" or "pulse" input), decoded to
// mono float samples at kAudioRate, handed out in chunks as they are decoded.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qorfx::hosttool {

constexpr int kAudioRate = 44100;

class AudioReader {
  public:
    AudioReader();
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // `device`: an FFmpeg input format ("alsa", "pulse") for `path`, or empty for a file. A set
    // `stop` ends blocking reads.
    bool open(const std::string& path, const std::string& device, const std::atomic<bool>* stop,
              Failure& failure);
    // Seconds between the start of the clip's first video frame and of the audio (0 without video).
    double offsetFromVideo() const;
    // Decodes to the end (or until `stop`), passing each chunk of samples on; false on a read error.
    bool read(const std::function<void(const float* samples, int count)>& take, Failure& failure);

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};

} // namespace qorfx::hosttool
