// The option layer every tool parses with: the forms an option takes, what a bad command line says
// and ends with, the value parsers' bounds, and the help lines the tables print.
#include "tools/host-tool/command-line/OptionTable.h"
#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/HostOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::hosttool {

namespace {

struct ToyOptions {
    std::string input;
    std::string name;
    int64_t maxFrames = 0;
    bool overwrite = false;
    bool help = false;
};

OptionTable<ToyOptions> toyTable(bool takesInput) {
    return {{
                {"name", 'n', "TEXT", "a name",
                 [](ToyOptions& o, const std::string& v, Failure&) { return o.name = v, true; }},
                framesOption<ToyOptions>("how many"),
                overwriteOption<ToyOptions>(),
                helpOption<ToyOptions>(),
            },
            takesInput ? inputOperand<ToyOptions>() : ApplyOption<ToyOptions>()};
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) {
        text += (text.empty() ? "" : " ") + a;
    }
    return text;
}

TEST(OptionTable, ParsesEachFormAndNamesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        bool takesInput;
        ExitCode code; // Ok: parsed
        std::string message;
        std::string input, name;
        int64_t frames;
        bool overwrite;
    };
    const Case cases[] = {
        {{"--name", "a"}, true, ExitCode::Ok, "", "", "a", 0, false},
        {{"--name=a=b"}, true, ExitCode::Ok, "", "", "a=b", 0, false},
        {{"-n", "a"}, true, ExitCode::Ok, "", "", "a", 0, false},
        // A value may start with a dash: the option asks for one.
        {{"--name", "-y"}, true, ExitCode::Ok, "", "", "-y", 0, false},
        {{"-y", "clip.mp4", "--frames", "7"}, true, ExitCode::Ok, "", "clip.mp4", "", 7, true},
        {{"--frames", "1", "--frames", "2"}, true, ExitCode::Ok, "", "", "", 2, false},
        // A lone dash is an input, as for tools that read standard input.
        {{"-"}, true, ExitCode::Ok, "", "-", "", 0, false},
        {{"--nope"},
         true,
         ExitCode::Usage,
         "unknown option '--nope' (toy --help lists them)",
         "",
         "",
         0,
         false},
        {{"--overwrite=1"},
         true,
         ExitCode::Usage,
         "unknown option '--overwrite=1' (toy --help lists them)",
         "",
         "",
         0,
         false},
        {{"-x"}, true, ExitCode::Usage, "unknown option '-x' (toy --help lists them)", "", "", 0, false},
        {{"--name"}, true, ExitCode::Usage, "option '--name' needs a value (TEXT)", "", "", 0, false},
        {{"--frames", "0"},
         true,
         ExitCode::Usage,
         "--frames '0': expected a whole number from 1 to 1000000000",
         "",
         "",
         0,
         false},
        {{"a.mp4", "b.mp4"},
         true,
         ExitCode::Usage,
         "two inputs given, 'a.mp4' and 'b.mp4' (only one is used)",
         "a.mp4",
         "",
         0,
         false},
        {{"a.mp4"},
         false,
         ExitCode::Usage,
         "unexpected argument 'a.mp4' (toy --help lists the options)",
         "",
         "",
         0,
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"toy"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        ToyOptions options;
        Failure failure;
        const bool parsed = parseOptions("toy", toyTable(c.takesInput), static_cast<int>(argv.size()),
                                         argv.data(), options, failure);
        const std::string row = "toy " + joined(c.args) + (c.takesInput ? "" : " (no input taken)");
        EXPECT_EQ(parsed, c.code == ExitCode::Ok) << row;
        EXPECT_EQ(static_cast<int>(failure.code), static_cast<int>(c.code)) << row;
        EXPECT_EQ(failure.message, c.message) << row;
        EXPECT_EQ(options.input, c.input) << row;
        EXPECT_EQ(options.name, c.name) << row;
        EXPECT_EQ(options.maxFrames, c.frames) << row;
        EXPECT_EQ(options.overwrite, c.overwrite) << row;
    }
}

TEST(OptionTable, ValueParsersKeepToTheirBounds) {
    struct Case {
        std::string text;
        bool number, count, size;
        double value;
    };
    // number: parseNumber; count: parseCount (1 to 1e9); size: parseSize (each side 1 to 16384).
    const Case cases[] = {
        {"1", true, true, false, 1},          {" 7\t", true, true, false, 7},
        {"0.5", true, false, false, 0.5},     {"0,5", false, false, false, 0},
        {"1e9", true, true, false, 1e9},      {"1000000001", true, false, false, 1000000001},
        {"0", true, false, false, 0},         {"-3", true, false, false, -3},
        {"1e400", false, false, false, 0},    {"nan", false, false, false, 0},
        {"", false, false, false, 0},         {"3x", false, false, false, 0},
        {"1x1", false, false, true, 0},       {"16384x16384", false, false, true, 0},
        {"16385x1", false, false, false, 0},  {"0x5", false, false, false, 0},
        {"1280X720", false, false, false, 0}, {"12x", false, false, false, 0},
        {"2.5x4", false, false, false, 0},
    };
    for (const Case& c : cases) {
        double number = 0;
        int64_t count = 0;
        int width = 0, height = 0;
        EXPECT_EQ(parseNumber(c.text, number), c.number) << "'" << c.text << "'";
        if (c.number) {
            EXPECT_EQ(number, c.value) << "'" << c.text << "'";
        }
        EXPECT_EQ(parseCount(c.text, count), c.count) << "'" << c.text << "'";
        EXPECT_EQ(parseSize(c.text, width, height), c.size) << "'" << c.text << "'";
    }
}

// What a printer wrote, through a temporary file.
template <typename Print> std::string printed(Print print) {
    std::FILE* file = std::tmpfile();
    print(file);
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

TEST(OptionTable, HelpLinesComeFromTheTables) {
    const std::string options = printed([](std::FILE* to) { printOptionTable(toyTable(true), to); });
    EXPECT_EQ(options, "  -n, --name TEXT                a name\n"
                       "      --frames N                 how many\n"
                       "  -y, --overwrite                overwrite existing output files\n"
                       "  -h, --help                     show this help\n");
    // A long help wraps under itself.
    const std::string wrapped = printed([](std::FILE* to) {
        printOptionHelp(to, "long", 0, nullptr, std::string(60, 'a').append(" ").append(10, 'b').c_str());
    });
    EXPECT_EQ(wrapped, "      --long                     " + std::string(60, 'a') + "\n" +
                           std::string(33, ' ') + std::string(10, 'b') + "\n");

    const ExitCodeTable codes = {
        {ExitCode::Ok, "done"},
        {ExitCode::Usage, "bad usage"},
        {ExitCode::Terminated,
         "stopped with SIGTERM, after a meaning long enough to go past the ninety-sixth "
         "column of the line"},
    };
    EXPECT_EQ(
        printed([&](std::FILE* to) { printExitCodes(codes, to); }),
        "exit codes:\n"
        "  0  done\n"
        "  2  bad usage\n"
        "143  stopped with SIGTERM, after a meaning long enough to go past the ninety-sixth column of the\n"
        "     line\n");
}

} // namespace

} // namespace qorfx::hosttool
