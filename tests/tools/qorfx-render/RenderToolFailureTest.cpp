// Every kind of bad input ends qorfx-render with one error line naming the object and the reason,
// the documented exit code, nothing on stdout, and the output folder exactly as it was.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

// "{w}" in an argument or an expected text stands for the test's work folder.
std::string expand(const std::string& text, const std::string& work) {
    std::string out = text;
    for (size_t at = out.find("{w}"); at != std::string::npos; at = out.find("{w}", at + work.size())) {
        out.replace(at, 3, work);
    }
    return out;
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& name : folderListing(folder)) {
        files[name] = readFile((fs::path(folder) / name).string());
    }
    return files;
}

// Writes `length` bytes of a fixed pattern over the middle of a file.
void damageMiddle(const std::string& path, size_t length) {
    std::string bytes = readFile(path);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + length && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 37);
    }
    writeFile(path, bytes);
}

void makeInputs(const std::string& work) {
    std::string error;
    const auto ffmpeg = [&](std::vector<std::string> args) {
        args.back() = (fs::path(work) / args.back()).string();
        ASSERT_TRUE(runFfmpeg(work, args, error)) << error;
    };
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "10", "clip.mp4"});
    ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", "tone.wav"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "60", "-g", "10", "-movflags",
            "+faststart", "long.mp4"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "20", "noise.mkv"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=40x30:rate=10", "-frames:v", "5", "seq%03d.png"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-frames:v", "40", "-c:v", "mjpeg",
            "long.mkv"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-frames:v", "40", "-c:v", "mjpeg",
            "-movflags", "+faststart", "frames.mp4"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "40", "-c:v", "libx264", "-g",
            "10", "small.mkv"});
    const auto cut = [&](const std::string& from, const std::string& to, size_t length) {
        writeFile((fs::path(work) / to).string(),
                  readFile((fs::path(work) / from).string()).substr(0, length));
    };
    cut("long.mp4", "cut.mp4", fs::file_size(fs::path(work) / "long.mp4") * 2 / 3);
    cut("long.mkv", "half.mkv", fs::file_size(fs::path(work) / "long.mkv") / 2);
    // Cut exactly where frame 21 starts: every packet left is whole, only the count tells.
    std::vector<long long> offsets;
    ASSERT_TRUE(packetOffsets(work, (fs::path(work) / "frames.mp4").string(), offsets, error)) << error;
    ASSERT_EQ(offsets.size(), 40u);
    cut("frames.mp4", "short.mp4", static_cast<size_t>(offsets[21]));
    // Cut inside the header of the fifth block: the file is so small that probing reads all of it,
    // and the demuxer's complaint comes then, not while frames are read.
    ASSERT_TRUE(packetOffsets(work, (fs::path(work) / "small.mkv").string(), offsets, error)) << error;
    ASSERT_EQ(offsets.size(), 40u);
    cut("small.mkv", "small-cut.mkv", static_cast<size_t>(offsets[4] - 4));
    damageMiddle((fs::path(work) / "noise.mkv").string(), 600);
    writeFile((fs::path(work) / "seq003.png").string(), "not a picture\n");
    writeFile((fs::path(work) / "notes.mp4").string(), "just some text, not a video\n");
    writeFile((fs::path(work) / "fake.so").string(), "not a library\n");
    fs::create_directories(fs::path(work) / "folder.mp4");
    fs::create_directories(fs::path(work) / "out");
    writeFile((fs::path(work) / "out" / "exists.mp4").string(), "keep me");
    writeFile((fs::path(work) / "out" / "g002.png").string(), "keep me");
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> stderrHas;
};

} // namespace

TEST(RenderToolFailure, EachBadInputGivesOneClearErrorAndLeavesNothingBehind) {
    const std::string work = freshWorkFolder();
    makeInputs(work);
    if (HasFatalFailure()) {
        return;
    }
    const std::string clip = "{w}/clip.mp4";
    const std::vector<FailureCase> cases = {
        {"missing input",
         {"{w}/missing.mp4", "-o", "{w}/out/x.mp4"},
         3,
         {"qorfx-render: cannot open '{w}/missing.mp4': No such file or directory"}},
        {"unreadable input (a folder)",
         {"{w}/folder.mp4", "-o", "{w}/out/x.mp4"},
         3,
         {"cannot open '{w}/folder.mp4': Is a directory"}},
        {"not a video",
         {"{w}/notes.mp4", "-o", "{w}/out/x.mp4"},
         3,
         {"cannot read '{w}/notes.mp4': not a video or an image"}},
        {"sound only",
         {"{w}/tone.wav", "-o", "{w}/out/x.mp4"},
         3,
         {"cannot read '{w}/tone.wav': it holds no video or picture"}},
        {"video cut off two thirds in, into a PNG sequence",
         {"{w}/cut.mp4", "-o", "{w}/out/f%03d.png", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot decode '{w}/cut.mp4' after ", " frames: Invalid data found"}},
        {"Matroska cut off halfway",
         {"{w}/half.mkv", "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot read '{w}/half.mkv' after ", " frames: the file ends early (File ended prematurely)"}},
        {"MP4 cut off between two frames",
         {"{w}/short.mp4", "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot read '{w}/short.mp4' after 21 of 40 frames: the file is cut short"}},
        {"small Matroska cut off early, between two frames",
         {"{w}/small-cut.mkv", "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot read '{w}/small-cut.mkv' after "}},
        {"video damaged in the middle",
         {"{w}/noise.mkv", "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot decode '{w}/noise.mkv'", "Invalid data found"}},
        {"broken picture in a sequence",
         {"{w}/seq%03d.png", "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_COPY},
         3,
         {"cannot decode '{w}/seq%03d.png' after 2 frames: Invalid data found"}},
        {"unknown parameter",
         {clip, "-o", "{w}/out/x.mp4", "--set", "Blok Size=0.5"},
         2,
         {"--set 'Blok Size=0.5': unknown parameter 'Blok Size' for plug-in 'Qor FX Datamosh'"}},
        {"value not a number",
         {clip, "-o", "{w}/out/x.mp4", "--set", "Mosh=abc"},
         2,
         {"--set 'Mosh=abc': 'abc' is not a number"}},
        {"value above the range",
         {clip, "-o", "{w}/out/x.mp4", "--set", "Mosh=2"},
         2,
         {"--set 'Mosh=2': 2 is outside the range of 'Mosh', 0 to 1"}},
        {"value below the range of a plug-in's own range",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_HOST_CHECK, "--set", "Signal=-1"},
         2,
         {"--set 'Signal=-1': -1 is outside the range of 'Signal', 0 to 64"}},
        {"option value that is no element",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_BODY_MOSH_MODULE, "--set", "View=3"},
         2,
         {"--set 'View=3': 3 is not an element of 'View' (0 = Effect, 1 = Matte, 2 = Analysis)"}},
        {"value missing",
         {clip, "-o", "{w}/out/x.mp4", "--set", "Mosh"},
         2,
         {"--set 'Mosh': expected \"Name=value\""}},
        {"press time not a number",
         {clip, "-o", "{w}/out/x.mp4", "--press", "Keyframe Now@soon"},
         2,
         {"'soon' is not a time in seconds"}},
        {"press on a parameter that is not a button",
         {clip, "-o", "{w}/out/x.mp4", "--press", "Mosh@1"},
         2,
         {"'Mosh' is not a button"}},
        {"unknown option", {clip, "-o", "{w}/out/x.mp4", "--bogus"}, 2, {"unknown option '--bogus'"}},
        {"option without its value",
         {clip, "-o", "{w}/out/x.mp4", "--bpm"},
         2,
         {"option '--bpm' needs a value"}},
        {"frame count beyond any whole number a render counts",
         {clip, "-o", "{w}/out/x.mp4", "--frames", "1e30"},
         2,
         {"--frames '1e30': expected a whole number from 1 to 1000000000"}},
        {"rate that rounds to 0 frames per second",
         {clip, "-o", "{w}/out/x.mp4", "--rate", "0.0004"},
         2,
         {"--rate '0.0004': expected frames per second from 0.001 to 1000"}},
        {"size beyond any int",
         {clip, "-o", "{w}/out/x.mp4", "--size", "1e300x5"},
         2,
         {"--size '1e300x5': expected WIDTHxHEIGHT"}},
        {"no output", {clip}, 2, {"no output file"}},
        {"output folder missing",
         {clip, "-o", "{w}/nowhere/x.mp4"},
         4,
         {"cannot write '{w}/nowhere/x.mp4': folder '{w}/nowhere' does not exist"}},
        {"existing output without -y",
         {clip, "-o", "{w}/out/exists.mp4"},
         4,
         {"cannot write '{w}/out/exists.mp4': it exists already (use -y to overwrite it)"}},
        {"existing later picture of a PNG sequence without -y",
         {clip, "-o", "{w}/out/g%03d.png", "--plugin", QORFX_STUB_COPY},
         4,
         {"cannot write '{w}/out/g002.png': it exists already (use -y to overwrite it)"}},
        {"contact sheet that cannot be written, after the video is done",
         {clip, "-o", "{w}/out/x.mp4", "--sheet", "/proc/sheet.png", "--plugin", QORFX_STUB_COPY},
         4,
         {"cannot write '/proc/sheet.png'"}},
        {"contact sheet naming the output by another path",
         {clip, "-o", "{w}/out/x.png", "--sheet", "{w}/out/../out/./x.png", "--plugin", QORFX_STUB_COPY},
         2,
         {"--sheet '{w}/out/../out/./x.png' and -o '{w}/out/x.png' name the same file"}},
        {"file parameter given a number",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_HOST_CHECK, "--set", "File=1"},
         2,
         {"--set 'File=1': text and file parameters are not supported"}},
        {"real time and unpaced at once (the runner adds --fast)",
         {clip, "-o", "{w}/out/x.mp4", "--realtime"},
         2,
         {"qorfx-render: --realtime and --fast: choose one"}},
        {"unknown parameter with --list",
         {"--list", "--set", "Bogus=1"},
         2,
         {"--set 'Bogus=1': unknown parameter 'Bogus'"}},
        {"SIGTERM while rendering",
         {clip, "-o", "{w}/out/f%03d.png", "--plugin", QORFX_STUB_HOST_CHECK, "--set", "Signal=15"},
         143,
         {"qorfx-render: terminated after 3 frames; nothing was written"}},
        {"SIGINT while rendering",
         {clip, "-o", "{w}/out/f%03d.png", "--plugin", QORFX_STUB_HOST_CHECK, "--set", "Signal=2"},
         130,
         {"qorfx-render: interrupted after 3 frames; nothing was written"}},
        {"contact sheet not a PNG",
         {clip, "-o", "{w}/out/x.mp4", "--sheet", "{w}/out/sheet.jpg"},
         2,
         {"--sheet '{w}/out/sheet.jpg': a contact sheet is one PNG file"}},
        {"plug-in missing",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", "{w}/missing.so"},
         5,
         {"cannot load plug-in '{w}/missing.so'"}},
        {"plug-in not a library",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", "{w}/fake.so"},
         5,
         {"cannot load plug-in '{w}/fake.so'"}},
        {"library that is not a plug-in",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_NOT_A_PLUGIN},
         5,
         {"is not an FFGL plug-in: it exports no plugMain"}},
        {"plug-in for FFGL 1",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_OLD_API},
         5,
         {"plug-in 'Stub' speaks FFGL 1, not 2.x"}},
        {"plug-in that fails to initialise",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_FAIL_INITIALISE},
         5,
         {"failed to initialise"}},
        {"plug-in that fails to instantiate, logging several lines",
         {clip, "-o", "{w}/out/x.mp4", "--plugin", QORFX_STUB_FAIL_INSTANTIATE},
         5,
         {"plug-in: stub: cannot build its shaders\nplug-in: stub: 0:3: syntax error\nplug-in: stub: GL init "
          "failed\n",
          "qorfx-render: plug-in 'Stub' failed to instantiate at 64x48: stub: cannot build its shaders; "
          "stub: 0:3: "
          "syntax error; stub: GL init failed\n"}},
        {"plug-in that fails on a frame, into a PNG sequence",
         {clip, "-o", "{w}/out/f%03d.png", "--plugin", QORFX_STUB_FAIL_PROCESS},
         5,
         {"plug-in 'Stub' failed to process frame 0: stub: lost its GL objects"}},
    };
    const std::string out = (fs::path(work) / "out").string();
    const auto before = snapshot(out);
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--fast"};
        std::string shown;
        for (const auto& a : c.args) {
            args.push_back(expand(a, work));
            shown += " " + args.back();
        }
        const ToolRun run = runRender(work, args);
        SCOPED_TRACE(std::string(c.name) + ": qorfx-render" + shown + "\nstderr:\n" + run.err);
        EXPECT_EQ(run.exitCode, c.exitCode);
        for (const auto& text : c.stderrHas) {
            EXPECT_NE(run.err.find(expand(text, work)), std::string::npos)
                << "stderr lacks: " << expand(text, work);
        }
        size_t errorLines = 0;
        for (size_t at = run.err.find("qorfx-render: "); at != std::string::npos;
             at = run.err.find("qorfx-render: ", at + 1)) {
            ++errorLines;
        }
        EXPECT_EQ(errorLines, 1u) << "one error line";
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.back(), '\n');
        EXPECT_TRUE(run.out.empty()) << "stdout: " << run.out;
        EXPECT_TRUE(snapshot(out) == before) << "the output folder changed";
    }
}

TEST(RenderToolFailure, ExistingOutputIsReplacedOnlyWithYes) {
    const std::string work = freshWorkFolder();
    std::string error;
    const std::string clip = (fs::path(work) / "clip.mp4").string();
    ASSERT_TRUE(
        runFfmpeg(work, {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-frames:v", "3", clip}, error))
        << error;
    const std::string output = (fs::path(work) / "out.mp4").string();
    writeFile(output, "keep me");
    ToolRun run = runRender(work, {clip, "-o", output, "--fast"});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_EQ(readFile(output), "keep me");
    run = runRender(work, {clip, "-o", output, "--fast", "-y"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    VideoShape shape;
    ASSERT_TRUE(probe(work, output, shape, error)) << error;
    EXPECT_EQ(shape.frames, 3);
    EXPECT_EQ(folderListing(work), (std::vector<std::string>{"clip.mp4", "out.mp4"}))
        << "no temporary file left";
}

struct FullOutputCase {
    std::vector<std::string> args;
};

// What --help and --list print is their whole job: when it cannot be written, they fail.
TEST(RenderToolFailure, FullStandardOutputIsAnError) {
    const std::string work = freshWorkFolder();
    const std::vector<FullOutputCase> cases = {
        {{"--help"}},
        {{"--list"}},
        {{"--list", "--plugin", QORFX_STUB_HOST_CHECK}},
    };
    for (const auto& c : cases) {
        const ToolRun run = runRenderWithStdout(work, c.args, "/dev/full");
        std::string shown;
        for (const auto& a : c.args) {
            shown += " " + a;
        }
        SCOPED_TRACE("qorfx-render" + shown + " >/dev/full\nstderr:\n" + run.err);
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.err.find("qorfx-render: cannot write to standard output"), std::string::npos);
    }
}

} // namespace qorfx::test
