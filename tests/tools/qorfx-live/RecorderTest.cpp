// The recorder's encoding thread: a full queue drops frames rather than wait, each frame lasts until
// the next was shown, and an encoder that cannot start says why.
#include "tools/qorfx-live/Recorder.h"
#include "tools/host-tool/media/MediaFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qorfx::live {

namespace {

hosttool::Picture filledPicture(int width, int height, uint8_t value) {
    hosttool::Picture picture;
    picture.resize(width, height);
    std::fill(picture.rgba.begin(), picture.rgba.end(), value);
    return picture;
}

TEST(Recorder, AFullQueueDropsFramesInsteadOfWaiting) {
    // Offered far faster than a lossless encoder takes big frames: if offering waited for the
    // encoder, nothing would be dropped.
    const std::string path = (std::filesystem::temp_directory_path() / "qorfx-recorder-flood.mkv").string();
    std::filesystem::remove(path);
    Recorder recorder;
    hosttool::Failure failure;
    ASSERT_TRUE(recorder.start(path, "ffv1", 1920, 1080, {60, 1}, true, failure)) << failure.message;
    constexpr int kOffered = 120;
    for (int i = 0; i < kOffered; ++i) {
        recorder.offer(filledPicture(1920, 1080, static_cast<uint8_t>(i)), i / 30.0);
    }
    ASSERT_TRUE(recorder.finish(failure)) << failure.message;
    EXPECT_GT(recorder.dropped(), 0);
    // Every frame is in the file, in order, or counted as dropped; the file ends on the last one
    // offered, which came while the queue was full.
    std::unique_ptr<hosttool::FrameSource> source;
    bool single = false;
    ASSERT_TRUE(hosttool::openMediaFile(path, hosttool::Rational{}, source, single, failure))
        << failure.message;
    std::vector<int> written;
    hosttool::Frame frame;
    while (source->next(frame, failure)) {
        const int value = frame.picture.rgba.empty() ? -1 : frame.picture.rgba[0];
        if (written.empty() || written.back() != value) {
            written.push_back(value);
        }
    }
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(written.back(), kOffered - 1);
    EXPECT_EQ(static_cast<int64_t>(written.size()) + recorder.dropped(), kOffered);
    source.reset();
    std::filesystem::remove(path);
}

TEST(Recorder, EachFrameLastsUntilTheNextWasShown) {
    struct Case {
        const char* name;
        std::vector<double> shownAt;
        int64_t fileFrames; // at 10 frames a second
    };
    const std::vector<Case> cases = {
        {"in step with the file", {0.0, 0.1, 0.2}, 3},
        {"a slow show: frames last longer", {1.0, 1.3}, 4},
        {"a fast show: frames within one file frame are left out", {0.0, 0.01, 0.02, 0.1}, 2},
        {"the last frame ends the file however soon it came", {1.0, 1.3, 1.35}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            (std::filesystem::temp_directory_path() / "qorfx-recorder-%03d.png").string();
        Recorder recorder;
        hosttool::Failure failure;
        ASSERT_TRUE(recorder.start(path, "", 8, 8, {10, 1}, true, failure)) << failure.message;
        for (double t : c.shownAt) {
            ASSERT_TRUE(recorder.offer(filledPicture(8, 8, 200), t, true));
        }
        ASSERT_TRUE(recorder.finish(failure)) << failure.message;
        EXPECT_EQ(recorder.written(), c.fileFrames);
        EXPECT_EQ(recorder.dropped(), 0);
        for (int64_t i = 1; i <= c.fileFrames; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "qorfx-recorder-%03lld.png", static_cast<long long>(i));
            std::filesystem::remove(std::filesystem::temp_directory_path() / name);
        }
    }
}

TEST(Recorder, AnEncoderThatCannotStartDropsEverythingAndSaysWhy) {
    Recorder recorder;
    hosttool::Failure failure;
    ASSERT_TRUE(recorder.start("/nonexistent-folder/show.mkv", "ffv1", 8, 8, {10, 1}, true, failure));
    recorder.offer(filledPicture(8, 8, 1), 0.0, true);
    EXPECT_FALSE(recorder.finish(failure));
    EXPECT_NE(failure.message.find("show.mkv"), std::string::npos) << failure.message;
    EXPECT_EQ(recorder.written(), 0);
}

} // namespace

} // namespace qorfx::live
