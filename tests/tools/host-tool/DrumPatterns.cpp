#include "tests/tools/host-tool/DrumPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace qorfx::test {

namespace {

constexpr int kRate = 44100;

// The same noise every run.
struct Noise {
    uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

void addAt(std::vector<float>& out, double at, const std::vector<float>& sound) {
    const auto from = static_cast<size_t>(std::llround(at * kRate));
    for (size_t i = 0; i < sound.size() && from + i < out.size(); ++i) {
        out[from + i] += sound[i];
    }
}

// A falling sine, 150 Hz to 50 Hz.
std::vector<float> kick() {
    std::vector<float> s(static_cast<size_t>(0.3 * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * M_PI * (50.0 + 100.0 * std::exp(-t / 0.03)) / kRate;
        s[i] = static_cast<float>(0.5 * std::sin(phase) * std::exp(-t / 0.12));
    }
    return s;
}

// Noise with its low end taken off twice over, decaying in `decay` seconds.
std::vector<float> hat(double level, double decay, Noise& noise) {
    std::vector<float> s(static_cast<size_t>(decay * 4 * kRate));
    float last = 0.0f, lastDiff = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float n = noise.next();
        const float diff = n - last;
        last = n;
        const float high = diff - lastDiff;
        lastDiff = diff;
        s[i] = static_cast<float>(0.25 * level * high * std::exp(-static_cast<double>(i) / kRate / decay));
    }
    return s;
}

// Three short bursts of noise around 1.5 kHz, then a tail.
std::vector<float> clap(Noise& noise) {
    std::vector<float> s(static_cast<size_t>(0.25 * kRate));
    const double w = 2 * M_PI * 1500.0 / kRate, r = 0.97;
    double y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double burst = std::fmod(t, 0.011);
        const double envelope = t < 0.033 ? std::exp(-burst / 0.003) : std::exp(-(t - 0.033) / 0.06);
        const double y = noise.next() * envelope + 2 * r * std::cos(w) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        s[i] = static_cast<float>(0.05 * y);
    }
    return s;
}

} // namespace

const std::vector<DrumPattern>& clubPatterns() {
    static const std::vector<DrumPattern> patterns = {
        {"128 BPM, off-beat hats louder than the kick", 128, 16, 0, 2.5},
        {"124 BPM, loud open off-beat hats", 124, 16, 0, 2.5, true},
        {"130 BPM, two bars of hats before the kick", 130, 16, 2, 2.0},
        {"126 BPM, a pickup before the first downbeat", 126, 16, 0, 2.0, false, true},
        {"122 BPM, swung hats", 122, 16, 0, 2.0, false, false, 2.0 / 3.0},
    };
    return patterns;
}

DrumTrack makeDrumTrack(const DrumPattern& p) {
    const double beat = 60.0 / p.bpm;
    const double pickup = p.pickup ? beat : 0.0;
    const double firstBar = p.start + pickup - p.cutIn * beat;
    const int bars = p.introBars + p.bars;
    DrumTrack track;
    track.samples.assign(static_cast<size_t>((firstBar + bars * 4 * beat + 1.0) * kRate), 0.0f);
    Noise noise;
    const std::vector<float> kickSound = kick();
    if (p.pickup) {
        addAt(track.samples, p.start, clap(noise));
        addAt(track.samples, p.start, hat(p.hatLevel, 0.02, noise));
    }
    for (int b = 0; b < bars * 4; ++b) {
        const double at = firstBar + b * beat;
        if (b % 4 == 0) {
            track.downbeats.push_back(at);
        }
        if (b < p.cutIn) {
            continue;
        }
        addAt(track.samples, at + p.swing * beat, hat(p.hatLevel, p.openHats ? 0.09 : 0.02, noise));
        if (b < p.introBars * 4) {
            continue;
        }
        addAt(track.samples, at, kickSound);
        if (b % 2 == 1) {
            addAt(track.samples, at, clap(noise));
        }
    }
    track.firstKick = firstBar + std::max(p.introBars * 4, p.cutIn) * beat;
    float peak = 0.0f;
    for (const float s : track.samples) {
        peak = std::max(peak, std::fabs(s));
    }
    for (float& s : track.samples) {
        s *= 0.9f / peak;
    }
    return track;
}

void writeWav(const std::string& path, const std::vector<float>& samples) {
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(kRate)
        << u32(kRate * 2) << u16(2) << u16(16) << "data" << u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

} // namespace qorfx::test
