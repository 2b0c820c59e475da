// The four tools through their binaries: one exit-code convention. A bad command line says why on
// stderr, writes nothing on stdout and ends with 2; --help prints the options and the exit codes
// on stdout and ends with 0; a file that cannot be read is 3, one that cannot be written 4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolRun run(const std::string& tool, const std::vector<std::string>& args) {
    // Each test is a process of its own under ctest, run beside the others: files of its own.
    const std::string stem = ::testing::TempDir() + "/convention-" + std::to_string(getpid());
    const std::string out = stem + "-out.txt", err = stem + "-err.txt";
    std::string command = "'" + tool + "'";
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    command += " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ToolRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = contents(out);
    r.err = contents(err);
    return r;
}

TEST(ExitConvention, EveryToolEndsAFailureAsTheOthersDo) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exitCode;
        std::string err; // a part of stderr; empty: stderr is empty
    };
    const std::string missing = ::testing::TempDir() + "/no-such-folder/x";
    const Case cases[] = {
        {QORFX_RENDER, {"--nope"}, 2, "qorfx-render: unknown option '--nope'"},
        {QORFX_LIVE, {"--nope"}, 2, "qorfx-live: unknown option '--nope'"},
        {QORFX_BENCH, {"--nope"}, 2, "qorfx-bench: unknown option '--nope'"},
        {QORFX_NET, {"--nope"}, 2, "qorfx-net: unknown option '--nope'"},
        {QORFX_BENCH, {"--frames", "0"}, 2, "--frames '0': expected a whole number from 1 to 100000"},
        {QORFX_BENCH, {"--warmup"}, 2, "option '--warmup' needs a value (N)"},
        {QORFX_NET, {"--model", "nope"}, 2, "unknown model 'nope'"},
        {QORFX_NET, {"--model", "square", "--out", missing}, 2, "give exactly one of --image and --tensor"},
        {QORFX_NET,
         {"--model", "square", "--tensor", missing, "--out", missing},
         3,
         "cannot open '" + missing},
        {QORFX_NET, {"--model", "square", "--time", "0"}, 2, "--time needs a positive count, not '0'"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.tool, c.args);
        std::string row = c.tool;
        for (const std::string& a : c.args) {
            row += " " + a;
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << row << "\n" << r.err;
        EXPECT_EQ(r.out, "") << row;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << row << "\n" << r.err;
    }
}

TEST(ExitConvention, EveryHelpListsItsOptionsAndTheExitCodes) {
    for (const char* tool : {QORFX_RENDER, QORFX_LIVE, QORFX_BENCH, QORFX_NET}) {
        const ToolRun r = run(tool, {"--help"});
        EXPECT_EQ(r.exitCode, 0) << tool << "\n" << r.err;
        EXPECT_EQ(r.err, "") << tool;
        EXPECT_NE(r.out.find("  -h, --help                     show this help\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("exit codes:\n  0  "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n  1  unexpected internal error\n  2  bad usage"), std::string::npos) << r.out;
    }
}

} // namespace
