// qorfx-render --list: the real plug-in's parameters in order under their groups, every parameter
// type of a stub by the name a host's control has, and a frei0r module's parameters by position.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

struct ListedParameter {
    const char* line; // index, name, type, default and display text as printed
    const char* group;
};

TEST(RenderTool, ListShowsTheParametersAsAHostDoes) {
    const std::string work = freshWorkFolder();
    const ToolRun run = runRender(work, {"--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Qor FX Datamosh (QrDm), FFGL 2.1 effect, version 1.0"), std::string::npos)
        << run.out;
    const std::vector<ListedParameter> expected = {
        {"0  Mosh              standard    0.75     0.75     75 %", "[Look]"},
        {"1  Keyframe Every    standard    0.35     0.35     3.8 s", "[Look]"},
        {"2  Beat Keyframe     boolean     0        0        0.00", "[Look]"},
        {"3  Keyframe Now      event       0        0        0.00", "[Look]"},
        {"4  Block Size        standard    0.35     0.35     22 px", "[Look]"},
        {"5  Glitch Blocks     standard    0.3      0.3      30 %", "[Look]"},
        {"6  Motion Boost      standard    0.4      0.4      1.8x", "[Look]"},
        {"7  Scanlines         standard    0.35     0.35     35 %", "[Look]"},
        {"8  Mix               standard    1        1        100 %", "[Mix]"},
    };
    size_t previous = 0;
    for (const auto& p : expected) {
        const size_t at = run.out.find(p.line);
        ASSERT_NE(at, std::string::npos) << "missing \"" << p.line << "\" in\n" << run.out;
        EXPECT_GT(at, previous) << p.line << ": out of order";
        const size_t group = run.out.rfind('[', at);
        ASSERT_NE(group, std::string::npos);
        EXPECT_EQ(run.out.compare(group, std::string(p.group).size(), p.group), 0)
            << p.line << " is not under " << p.group;
        previous = at;
    }
}

struct TypeRow {
    const char* line; // index, name, type, default and display text as printed
};

// Every parameter type by the name a host's control has; display text at most 16 characters.
TEST(RenderTool, ListNamesEveryParameterType) {
    const std::string work = freshWorkFolder();
    const ToolRun run = runRender(work, {"--list", "--plugin", QORFX_STUB_HOST_CHECK});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TypeRow> rows = {
        {" 0  Boolean           boolean     0        none     shown\n"},
        {" 1  Event             event       0        none     shown\n"},
        {" 2  Red               red         0 "},
        {" 3  Green             green       0 "},
        {" 4  Blue              blue        0 "},
        {" 5  X                 x           0 "},
        {" 6  Y                 y           0 "},
        {" 7  Standard          standard    0        none     sixteen chars ok\n"},
        {" 8  Option            option      0 "},
        {" 9  Buffer            buffer      0 "},
        {"10  Integer           integer     0 "},
        {"11  File              file "},
        {"12  Text              text "},
        {"13  Hue               hue         0 "},
        {"14  Saturation        saturation  0 "},
        {"15  Brightness        brightness  0 "},
        {"16  Alpha             alpha       0 "},
    };
    for (const auto& row : rows) {
        EXPECT_NE(run.out.find(row.line), std::string::npos) << "missing \"" << row.line << "\" in\n"
                                                             << run.out;
    }
}

// The positions FFmpeg sets them by, the properties GStreamer makes of them, and every default in
// the order FFmpeg takes them.
TEST(RenderTool, ListShowsAFrei0rModulesParametersByPosition) {
    const std::string work = freshWorkFolder();
    const ToolRun run = runRender(work, {"--list", "--plugin", QORFX_FREI0R_BODY_KEY_MODULE});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const char* lines[] = {
        "Qor FX Body Key, frei0r filter, version 1.0\n",
        "       0  Output           string  Key         output           one of Key, Cut Out, Silhouette, Matte",
        "       2  Glow Size        double  0.4         glow-size        0 to 1: 8 px to 200 px\n",
        "       9  Frame Rate       string  30          frame-rate       frames a second",
        "  filter_params=Key|0|0.4|0.55|0|1|Auto|0.25|Auto|30\n",
    };
    for (const char* line : lines) {
        EXPECT_NE(run.out.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << run.out;
    }
}

} // namespace

} // namespace qorfx::test
