// qorfx-render's view of the thumbnail a host's effect browser gets: its size in --list, and
// --thumbnail writing it as a PNG.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qorfx::test {

namespace {

namespace fs = std::filesystem;

TEST(RenderToolThumbnail, WrittenAsThePluginHandsItToHosts) {
    struct Case {
        const char* plugin;
        const char* table; // the RGBA bytes the build rendered, top row first
    };
    const Case cases[] = {{QORFX_DATAMOSH_MODULE, QORFX_DATAMOSH_THUMBNAIL},
                          {QORFX_BODY_MOSH_MODULE, QORFX_BODY_MOSH_THUMBNAIL},
                          {QORFX_BODY_KEY_MODULE, QORFX_BODY_KEY_THUMBNAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        const std::string work = freshWorkFolder();
        const ToolRun list = runRender(work, {"--list", "--plugin", c.plugin});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        EXPECT_NE(list.out.find("\nThumbnail 160x120\n"), std::string::npos) << list.out;

        const std::string png = (fs::path(work) / "thumb.png").string();
        const ToolRun run = runRender(work, {"--thumbnail", png, "--plugin", c.plugin});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "wrote '" + png + "': thumbnail 160x120\n");
        std::vector<Picture> frames;
        std::string error;
        ASSERT_TRUE(readFrames(work, png, 160, 120, frames, error)) << error;
        ASSERT_EQ(frames.size(), 1u);
        const std::string table = readFile(c.table);
        EXPECT_TRUE(frames[0].rgba == std::vector<uint8_t>(table.begin(), table.end()));

        // An existing file stays unless -y.
        const ToolRun again = runRender(work, {"--thumbnail", png, "--plugin", c.plugin});
        EXPECT_EQ(again.exitCode, 4) << again.err;
        EXPECT_EQ(runRender(work, {"--thumbnail", png, "--plugin", c.plugin, "-y"}).exitCode, 0);
    }
}

TEST(RenderToolThumbnail, PluginWithoutOneIsNamedAndNothingIsWritten) {
    const std::string work = freshWorkFolder();
    const ToolRun list = runRender(work, {"--list", "--plugin", QORFX_STUB_COPY});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("\nNo thumbnail\n"), std::string::npos) << list.out;

    const std::string png = (fs::path(work) / "thumb.png").string();
    const ToolRun run = runRender(work, {"--thumbnail", png, "--plugin", QORFX_STUB_COPY});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_NE(run.err.find("has no thumbnail"), std::string::npos) << run.err;
    for (const std::string& name : folderListing(work)) {
        EXPECT_EQ(name.find("thumb"), std::string::npos) << name << " left behind";
    }
}

} // namespace

} // namespace qorfx::test
