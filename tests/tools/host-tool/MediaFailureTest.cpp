// Inputs that cannot be read and outputs that cannot be written, straight through the host tools'
// media code: each fails with the code the tools exit with and a message naming the file, and a
// failed output leaves what was there before and no half-written file.
#include "tools/host-tool/media/MediaReader.h"
#include "tools/host-tool/media/MediaWriter.h"
#include "tools/host-tool/media/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace qorfx::test {

namespace {

namespace fs = std::filesystem;
using hosttool::ExitCode;

class MediaFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(QORFX_TEST_WORK) /
                 ("failure-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    std::string in(const std::string& file) const { return (folder / file).string(); }
    // `text` with "{w}" standing for the folder.
    std::string expand(std::string text) const {
        for (size_t at = text.find("{w}"); at != std::string::npos; at = text.find("{w}")) {
            text.replace(at, 3, folder.string());
        }
        return text;
    }
    void writeFile(const std::string& name, const std::string& content) const {
        std::ofstream(in(name), std::ios::binary) << content;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream file(in(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    size_t fileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
};

hosttool::Picture grey(int width, int height) {
    hosttool::Picture picture;
    picture.resize(width, height);
    std::fill(picture.rgba.begin(), picture.rgba.end(), uint8_t{128});
    return picture;
}

struct ReadCase {
    const char* what;
    const char* file;    // made in the folder when content is given
    const char* content; // nullptr: nothing made
    const char* path;    // what the reader opens
    const char* message; // the start of the message, "{w}" for the folder
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << c.what << ": '" << c.path << "' -> \"" << c.message << "...\"";
}

const ReadCase kReadCases[] = {
    {"no such file", "", nullptr, "{w}/none.mp4", "cannot open '{w}/none.mp4': "},
    {"no picture of a sequence", "", nullptr, "{w}/none%03d.png", "cannot open '{w}/none%03d.png': "},
    {"text named as a picture", "x.png", "not a picture\n", "{w}/x.png",
     "cannot read '{w}/x.png': its picture size is unknown"},
    {"text named as a video", "x.mp4", "not a video\n", "{w}/x.mp4", "cannot read '{w}/x.mp4': "},
    {"an empty file", "empty.mov", "", "{w}/empty.mov", "cannot read '{w}/empty.mov': "},
    {"a folder", "", nullptr, "{w}", "cannot open '{w}': Is a directory"},
};

// Some inputs open and fail at their first frame; either way no frame comes and the code is Input.
TEST_F(MediaFailure, InputsThatCannotBeReadFailWithTheirName) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        if (c.content != nullptr) {
            writeFile(c.file, c.content);
        }
        hosttool::MediaReader reader;
        hosttool::Failure failure;
        bool gotFrame = false;
        if (reader.open(expand(c.path), hosttool::Rational{25, 1}, failure)) {
            hosttool::Frame frame;
            gotFrame = reader.next(frame, failure);
        }
        EXPECT_FALSE(gotFrame);
        EXPECT_EQ(failure.code, ExitCode::Input);
        EXPECT_EQ(failure.message.rfind(expand(c.message), 0), 0u) << failure.message;
        EXPECT_NE(failure.message.find("'" + expand(c.path) + "'"), std::string::npos) << failure.message;
    }
}

TEST_F(MediaFailure, PngIntoAMissingFolderNamesTheShownFile) {
    hosttool::Failure failure;
    EXPECT_FALSE(hosttool::writePngFile(grey(3, 3), in("missing/x.tmp"), "x.png", failure));
    EXPECT_EQ(failure.code, ExitCode::Output);
    EXPECT_EQ(failure.message.rfind("cannot write 'x.png': ", 0), 0u) << failure.message;
    EXPECT_FALSE(fs::exists(in("missing")));
}

// The first name of a sequence is checked before rendering, the others only as they are written:
// a later one that exists stops the render and the pictures before it never appear.
TEST_F(MediaFailure, ASequenceStopsAtAnExistingPictureAndLeavesIt) {
    writeFile("f002.png", "keep me");
    hosttool::MediaWriter writer;
    hosttool::Failure failure;
    ASSERT_TRUE(writer.open(in("f%03d.png"), "", 3, 3, hosttool::Rational{25, 1}, false, failure));
    ASSERT_TRUE(writer.write(grey(3, 3), failure)) << failure.message;
    EXPECT_FALSE(writer.write(grey(3, 3), failure));
    EXPECT_EQ(failure.code, ExitCode::Output);
    EXPECT_EQ(failure.message,
              "cannot write '" + in("f002.png") + "': it exists already (use -y to overwrite it)");
    EXPECT_EQ(readFile("f002.png"), "keep me");
    EXPECT_EQ(fileCount(), 1u) << "f001.png or a temporary file was left";
}

TEST_F(MediaFailure, ASequenceWithOverwriteReplacesAnExistingPicture) {
    writeFile("f002.png", "replace me");
    hosttool::MediaWriter writer;
    hosttool::Failure failure;
    ASSERT_TRUE(writer.open(in("f%03d.png"), "", 3, 3, hosttool::Rational{25, 1}, true, failure));
    ASSERT_TRUE(writer.write(grey(3, 3), failure, 2)) << failure.message;
    ASSERT_TRUE(writer.finish(failure)) << failure.message;
    EXPECT_EQ(readFile("f002.png"), "replace me") << "before commit";
    ASSERT_TRUE(writer.commit(failure)) << failure.message;
    EXPECT_EQ(readFile("f002.png").substr(1, 3), "PNG");
    EXPECT_EQ(fileCount(), 2u);
}

struct CheckCase {
    const char* path;
    const char* codec;
    bool overwrite;
    ExitCode code;       // Ok: the output may be written
    const char* message; // the start of the message, "{w}" for the folder
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) {
    return os << "'" << c.path << "' codec '" << c.codec << "' overwrite " << c.overwrite << " -> "
              << static_cast<int>(c.code) << " \"" << c.message << "...\"";
}

// "taken.mp4" and "seq001.png" exist.
const CheckCase kCheckCases[] = {
    {"{w}/out.mp4", "", false, ExitCode::Ok, ""},
    {"{w}/out.mov", "prores-4444", false, ExitCode::Ok, ""},
    {"{w}/f%03d.png", "", false, ExitCode::Ok, ""},
    {"{w}/taken.mp4", "", true, ExitCode::Ok, ""},
    {"{w}/taken.mp4", "", false, ExitCode::Output, "cannot write '{w}/taken.mp4': it exists already"},
    {"{w}/seq%03d.png", "", false, ExitCode::Output, "cannot write '{w}/seq001.png': it exists already"},
    {"{w}/missing/out.mp4", "", false, ExitCode::Output, "cannot write '{w}/missing/out.mp4': folder "},
    {"{w}/missing/f%03d.png", "", false, ExitCode::Output, "cannot write '{w}/missing/f001.png': folder "},
    {"{w}/out.png", "prores", false, ExitCode::Usage,
     "cannot write '{w}/out.png' with prores: pictures are PNG"},
    {"{w}/out.xyz", "", false, ExitCode::Usage, "cannot write '{w}/out.xyz': no video container is known"},
};

TEST_F(MediaFailure, OutputsCheckedBeforeRendering) {
    writeFile("taken.mp4", "");
    writeFile("seq001.png", "");
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        hosttool::Failure failure;
        EXPECT_EQ(hosttool::checkOutput(expand(c.path), c.codec, c.overwrite, failure),
                  c.code == ExitCode::Ok);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message.rfind(expand(c.message), 0), 0u) << failure.message;
    }
    EXPECT_EQ(fileCount(), 2u) << "a check writes nothing";
}

} // namespace

} // namespace qorfx::test
