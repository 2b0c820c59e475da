// qorfx-render --beat-from-audio through the real binary: a clip with a click track made here by
// ffmpeg, and club drum patterns beside it, their tempo found, and "Beat Keyframe" keyframes on their
// bars.
#include "tests/tools/host-tool/DrumPatterns.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace qorfx::test {

namespace {

namespace fs = std::filesystem;

constexpr double kBpm = 128.0;
constexpr double kFirstBeat = 0.37;
constexpr int kRate = 30;
constexpr int kSeconds = 20;

// 32x18 frames of their own colour each (no two within 64 frames alike, any two 70 apart in some
// channel), losslessly, with `audio` as the sound (an ffmpeg lavfi source; empty: no sound).
std::string makeClip(const std::string& work, const std::string& name, const std::string& audio) {
    char video[256];
    std::snprintf(video, sizeof video,
                  "nullsrc=s=32x18:r=%d:d=%d,format=gbrp,geq=r='20+70*mod(N,4)':g='20+70*mod(floor(N/4),4)':"
                  "b='20+70*mod(floor(N/16),4)'",
                  kRate, kSeconds);
    const std::string path = (fs::path(work) / name).string();
    std::vector<std::string> args = {"-f", "lavfi", "-i", video};
    if (!audio.empty()) {
        args.insert(args.end(), {"-f", "lavfi", "-i", audio, "-c:a", "pcm_s16le"});
    }
    args.insert(args.end(), {"-c:v", "ffv1", "-t", std::to_string(kSeconds), path});
    std::string error;
    EXPECT_TRUE(runFfmpeg(work, args, error)) << error;
    return path;
}

// A short 1.5 kHz click on every beat.
std::string clickTrack() {
    char source[256];
    std::snprintf(
        source, sizeof source,
        "aevalsrc='if(gte(t,%g)*lt(mod(t-%g,60/%g),0.012),sin(2*PI*1500*t)*exp(-200*mod(t-%g,60/%g)),0)':"
        "s=44100:d=%d",
        kFirstBeat, kFirstBeat, kBpm, kFirstBeat, kBpm, kSeconds);
    return source;
}

double numberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + label.size());
}

// The frames "Beat Keyframe" brought back to the input: the live picture again, at each bar.
std::vector<int> keyframes(const std::string& work, const std::string& out, const std::vector<Picture>& inputs) {
    std::vector<Picture> outputs;
    std::string error;
    EXPECT_TRUE(readFrames(work, out, 32, 18, outputs, error)) << error;
    EXPECT_EQ(outputs.size(), inputs.size());
    std::vector<int> keys;
    for (size_t i = 1; i < outputs.size() && i < inputs.size(); ++i) {
        if (meanDifference(outputs[i], inputs[i]) < 1.0) {
            keys.push_back(static_cast<int>(i));
        }
    }
    return keys;
}

// The first frame at or after each bar's start within the clip, the one at 0 s left out.
std::vector<int> barFrames(const std::vector<double>& starts) {
    std::vector<int> bars;
    for (const double start : starts) {
        const int frame = static_cast<int>(std::ceil(start * kRate - 1e-9));
        if (frame > 0 && frame < kRate * kSeconds) {
            bars.push_back(frame);
        }
    }
    return bars;
}

void expectKeyframesOnBars(const std::vector<int>& keys, const std::vector<int>& bars) {
    ASSERT_EQ(keys.size(), bars.size()) << "one keyframe a bar";
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_LE(std::abs(keys[i] - bars[i]), 1) << "bar " << i;
    }
}

const std::vector<std::string> kBeatKeyframes = {"--plugin", QORFX_DATAMOSH_MODULE, "--set", "Beat Keyframe=1",
                                                 "--set",    "Mosh=1",              "--set", "Scanlines=0",
                                                 "--set",    "Glitch Blocks=0",     "-y"};

TEST(RenderBeatFromAudio, TheClickTracksTempoIsFoundAndKeyframesLandOnItsBars) {
    const std::string work = freshWorkFolder();
    const std::string clip = makeClip(work, "clicks.mkv", clickTrack());
    std::vector<Picture> inputs;
    std::string error;
    ASSERT_TRUE(readFrames(work, clip, 32, 18, inputs, error)) << error;
    ASSERT_EQ(inputs.size(), static_cast<size_t>(kRate * kSeconds));

    for (const int barOffset : {0, 1}) {
        SCOPED_TRACE("bar offset " + std::to_string(barOffset));
        const std::string out = (fs::path(work) / ("out" + std::to_string(barOffset) + "-%04d.png")).string();
        std::vector<std::string> args = {clip, "--beat-from-audio", "--bar-offset", std::to_string(barOffset),
                                         "-o", out};
        args.insert(args.end(), kBeatKeyframes.begin(), kBeatKeyframes.end());
        const ToolRun run = runRender(work, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(numberAfter(run.out, "clicks.mkv': "), kBpm, 0.5) << run.out;
        EXPECT_NEAR(numberAfter(run.out, "first beat at "), kFirstBeat, 0.5 / kRate) << run.out;
        EXPECT_NEAR(numberAfter(run.out, "first downbeat at "), kFirstBeat + barOffset * 60.0 / kBpm, 0.5 / kRate)
            << run.out;
        // The first bar starts with the first beat.
        std::vector<double> starts;
        for (double start = kFirstBeat + barOffset * 60.0 / kBpm; start < kSeconds; start += 4 * 60.0 / kBpm) {
            starts.push_back(start);
        }
        expectKeyframesOnBars(keyframes(work, out, inputs), barFrames(starts));
    }
}

// Hats louder than the kick, an intro of hats alone: the keyframes land on the kick's bars, and
// --bar-offset still moves them.
TEST(RenderBeatFromAudio, KeyframesLandOnTheKicksBarsOfClubPatterns) {
    const std::string work = freshWorkFolder();
    const std::string clip = makeClip(work, "silent.mkv", "");
    std::vector<Picture> inputs;
    std::string error;
    ASSERT_TRUE(readFrames(work, clip, 32, 18, inputs, error)) << error;
    struct Case {
        size_t pattern; // in clubPatterns()
        int barOffset;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{1, 2}}) {
        const test::DrumPattern& pattern = test::clubPatterns()[c.pattern];
        SCOPED_TRACE(std::string(pattern.name) + ", bar offset " + std::to_string(c.barOffset));
        const test::DrumTrack track = test::makeDrumTrack(pattern);
        const std::string music = (fs::path(work) / "drums.wav").string();
        test::writeWav(music, track.samples);
        const std::string out = (fs::path(work) / "drums-%04d.png").string();
        std::vector<std::string> args = {clip, "--beat-from-audio", "--audio", music, "--bar-offset",
                                         std::to_string(c.barOffset), "-o", out};
        args.insert(args.end(), kBeatKeyframes.begin(), kBeatKeyframes.end());
        const ToolRun run = runRender(work, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(numberAfter(run.out, "drums.wav': "), pattern.bpm, 0.2) << run.out;
        std::vector<double> starts;
        for (const double downbeat : track.downbeats) {
            starts.push_back(downbeat + c.barOffset * 60.0 / pattern.bpm);
        }
        expectKeyframesOnBars(keyframes(work, out, inputs), barFrames(starts));
    }
}

TEST(RenderBeatFromAudio, WithoutSoundNothingIsWritten) {
    const std::string work = freshWorkFolder();
    const std::string silent = makeClip(work, "silent.mkv", "");
    const std::string silence = makeClip(work, "silence.mkv", "anullsrc=r=44100:cl=mono");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"a clip without audio",
         {silent, "--beat-from-audio"},
         3,
         "qorfx-render: cannot find the beat of '" + silent +
             "': it holds no audio (--audio FILE takes another "
             "file's)\n"},
        {"a clip whose audio is silence",
         {silence, "--beat-from-audio"},
         3,
         "qorfx-render: found no steady beat in the audio of '" + silence + "' (0 beats)\n"},
        {"the built-in clip",
         {"--beat-from-audio"},
         2,
         "qorfx-render: --beat-from-audio: the built-in clip has no audio; give an input with sound or "
         "--audio "
         "FILE\n"},
        {"--audio alone",
         {silent, "--audio", silence},
         2,
         "qorfx-render: --audio goes with --beat-from-audio\n"},
        {"with --bpm",
         {silent, "--beat-from-audio", "--bpm", "120"},
         2,
         "qorfx-render: --bpm and --beat-from-audio: choose one\n"},
    };
    const std::string out = (fs::path(work) / "out").string();
    fs::create_directories(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", (fs::path(out) / "x.mp4").string()});
        const ToolRun run = runRender(work, args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(folderListing(out).empty()) << "nothing written";
    }
}

} // namespace

} // namespace qorfx::test
