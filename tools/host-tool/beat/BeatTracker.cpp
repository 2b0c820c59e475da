#include "tools/host-tool/beat/BeatTracker.h"

#include "tools/host-tool/media/AudioReader.h"

#include <aubio/aubio.h>

#include <cmath>
#include <utility>

namespace qorfx::hosttool {

namespace {

constexpr uint_t kWindow = 1024;

} // namespace

struct BeatTracker::Aubio {
    Aubio()
        : tempo(new_aubio_tempo("default", kWindow, kHop, kAudioRate)), hop(new_fvec(kHop)),
          out(new_fvec(1)) {}
    ~Aubio() {
        if (out != nullptr) {
            del_fvec(out);
        }
        if (hop != nullptr) {
            del_fvec(hop);
        }
        if (tempo != nullptr) {
            del_aubio_tempo(tempo);
        }
    }
    Aubio(const Aubio&) = delete;
    Aubio& operator=(const Aubio&) = delete;

    aubio_tempo_t* tempo;
    fvec_t* hop;
    fvec_t* out;
};

BeatTracker::BeatTracker(std::function<void(double)> beat)
    : onBeat(std::move(beat)), aubio(std::make_unique<Aubio>()) {}

BeatTracker::~BeatTracker() = default;

bool BeatTracker::ready() const {
    return aubio->tempo != nullptr && aubio->hop != nullptr && aubio->out != nullptr;
}

void BeatTracker::add(const float* samples, int count, const std::function<void(double)>& hopLoudness) {
    fvec_t& hop = *aubio->hop;
    for (int i = 0; i < count; ++i) {
        hop.data[filled++] = samples[i];
        if (filled < kHop) {
            continue;
        }
        filled = 0;
        if (hopLoudness) {
            double energy = 0.0;
            for (int j = 0; j < kHop; ++j) {
                energy += static_cast<double>(hop.data[j]) * hop.data[j];
            }
            hopLoudness(std::sqrt(energy / kHop));
        }
        aubio_tempo_do(aubio->tempo, &hop, aubio->out);
        if (aubio->out->data[0] != 0) {
            onBeat(aubio_tempo_get_last_s(aubio->tempo));
        }
    }
}

double BeatTracker::bpm() const {
    return aubio_tempo_get_bpm(aubio->tempo);
}

} // namespace qorfx::hosttool
