// The codec table's decisions that the real tool cannot show: an FFmpeg without an encoder, and
// HAP's chunk counts.
#include "tools/host-tool/media/VideoCodecs.h"

#include <gtest/gtest.h>

#include <string>

namespace qorfx::hosttool {

namespace {

const AVCodec* withoutHap(const char* name) {
    return std::string(name) == "hap" ? nullptr : avcodec_find_encoder_by_name(name);
}

TEST(VideoCodecs, AnEncoderThisFfmpegLacksIsRefusedWithWhatWorks) {
    Failure failure;
    EXPECT_FALSE(checkVideoCodec("clip.mov", "hap-q", failure, withoutHap));
    EXPECT_EQ(failure.code, ExitCode::Usage);
    EXPECT_EQ(
        failure.message,
        "this FFmpeg has no hap encoder for hap-q (codecs for .mov here: h264, prores, prores-4444, png)");
    // The other codecs still work, and the real lookup has HAP.
    EXPECT_TRUE(checkVideoCodec("clip.mov", "prores", failure, withoutHap)) << failure.message;
    EXPECT_TRUE(checkVideoCodec("clip.mov", "hap-q", failure)) << failure.message;
    EXPECT_TRUE(checkVideoCodec("clip.mkv", "", failure)) << failure.message;
}

TEST(VideoCodecs, HapChunksFollowTheFrameSize) {
    struct Case {
        int width;
        int height;
        int chunks;
    };
    const Case cases[] = {{64, 36, 1}, {1280, 720, 4}, {1920, 1080, 8}, {3840, 2160, 32}, {16384, 16384, 64}};
    for (const Case& c : cases) {
        EXPECT_EQ(hapChunkCount(c.width, c.height), c.chunks) << c.width << "x" << c.height;
    }
}

} // namespace

} // namespace qorfx::hosttool
