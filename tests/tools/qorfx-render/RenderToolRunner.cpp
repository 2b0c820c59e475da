#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

std::string shellQuoted(const std::string& arg) {
#if defined(_WIN32)
    return "\"" + arg + "\"";
#else
    std::string out = "'";
    for (const char c : arg) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
#endif
}

int exitCodeOf(int status) {
#if defined(_WIN32)
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
#endif
}

ToolRun runCommand(const std::string& folder, const std::string& program,
                   const std::vector<std::string>& args, const std::string& stdoutPath = {}) {
    const std::string outPath = stdoutPath.empty() ? (fs::path(folder) / ".stdout").string() : stdoutPath;
    const std::string errPath = (fs::path(folder) / ".stderr").string();
    std::string command = shellQuoted(program);
    for (const auto& arg : args) {
        command += " " + shellQuoted(arg);
    }
    command += " >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);
    ToolRun run;
    run.exitCode = exitCodeOf(std::system(command.c_str()));
    run.err = readFile(errPath);
    if (stdoutPath.empty()) {
        run.out = readFile(outPath);
        fs::remove(outPath);
    }
    fs::remove(errPath);
    return run;
}

} // namespace

std::string freshWorkFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder =
        fs::path(QORFX_TEST_WORK) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

ToolRun runRender(const std::string& folder, const std::vector<std::string>& args) {
    return runCommand(folder, QORFX_RENDER, args);
}

ToolRun runRenderWithStdout(const std::string& folder, const std::vector<std::string>& args,
                            const std::string& stdoutPath) {
    return runCommand(folder, QORFX_RENDER, args, stdoutPath);
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        out += (out.empty() ? "" : " ") + p;
    }
    return out;
}

std::vector<std::string> loggedCalls(const std::string& err) {
    std::vector<std::string> calls;
    std::istringstream in(err);
    const std::string prefix = "plug-in: call ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            calls.push_back(line.substr(prefix.size()));
        }
    }
    return calls;
}

bool runFfmpeg(const std::string& folder, const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> all = {"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun run = runCommand(folder, QORFX_FFMPEG, all);
    error = run.err;
    return run.exitCode == 0;
}

bool probe(const std::string& folder, const std::string& path, VideoShape& shape, std::string& error) {
    const ToolRun run = runCommand(folder, QORFX_FFPROBE,
                                   {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                    "stream=width,height,nb_read_frames", "-of", "csv=p=0", path});
    error = run.err;
    char comma1 = 0, comma2 = 0;
    std::istringstream in(run.out);
    return run.exitCode == 0 && (in >> shape.width >> comma1 >> shape.height >> comma2 >> shape.frames) &&
           comma1 == ',' && comma2 == ',';
}

std::string probeCodec(const std::string& folder, const std::string& path) {
    const ToolRun run = runCommand(folder, QORFX_FFPROBE,
                                   {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=codec_name,profile,pix_fmt", "-of", "csv=p=0", path});
    std::string line = run.out.substr(0, run.out.find('\n'));
    return run.exitCode == 0 ? line : "ffprobe failed: " + run.err;
}

bool packetOffsets(const std::string& folder, const std::string& path, std::vector<long long>& offsets,
                   std::string& error) {
    const ToolRun run = runCommand(
        folder, QORFX_FFPROBE,
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos", "-of", "csv=p=0", path});
    error = run.err;
    std::istringstream in(run.out);
    offsets.clear();
    for (long long offset = 0; in >> offset;) {
        offsets.push_back(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    return run.exitCode == 0 && !offsets.empty();
}

bool writePngs(const std::string& folder, const std::vector<Picture>& pictures, const std::string& path,
               std::string& error) {
    const std::string raw = (fs::path(folder) / ".pictures.rgba").string();
    std::string bytes;
    for (const auto& p : pictures) {
        bytes.append(reinterpret_cast<const char*>(p.rgba.data()), p.rgba.size());
    }
    writeFile(raw, bytes);
    const std::string size =
        std::to_string(pictures.front().width) + "x" + std::to_string(pictures.front().height);
    std::vector<std::string> args = {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-i", raw};
    if (path.find('%') == std::string::npos) {
        args.insert(args.end(), {"-frames:v", "1", "-update", "1"});
    }
    args.push_back(path);
    const bool ok = runFfmpeg(folder, args, error);
    fs::remove(raw);
    return ok;
}

bool readFrames(const std::string& folder, const std::string& path, int width, int height,
                std::vector<Picture>& frames, std::string& error) {
    const std::string raw = (fs::path(folder) / ".frames.rgba").string();
    if (!runFfmpeg(folder, {"-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", raw}, error)) {
        return false;
    }
    const std::string bytes = readFile(raw);
    fs::remove(raw);
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;
    if (bytes.size() % frameBytes != 0) {
        error = "decoded " + std::to_string(bytes.size()) + " bytes, not whole " + std::to_string(width) +
                "x" + std::to_string(height) + " frames";
        return false;
    }
    frames.clear();
    for (size_t at = 0; at < bytes.size(); at += frameBytes) {
        Picture frame{width, height,
                      std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(at),
                                           bytes.begin() + static_cast<ptrdiff_t>(at + frameBytes))};
        frames.push_back(std::move(frame));
    }
    return true;
}

double meanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    }
    return a.rgba.empty() ? 0.0 : sum / static_cast<double>(a.rgba.size());
}

Picture flippedUpsideDown(const Picture& picture) {
    Picture out = picture;
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.rgba.begin() + static_cast<ptrdiff_t>(y * stride), stride,
                    out.rgba.begin() + static_cast<ptrdiff_t>((picture.height - 1 - y) * stride));
    }
    return out;
}

Picture texturedPicture(int width, int height, const uint8_t base[3], unsigned seed) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned h =
                static_cast<unsigned>(x / 2) * 73856093u ^ static_cast<unsigned>(y / 2) * 19349663u ^ seed;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                px[c] = static_cast<uint8_t>(
                    std::clamp(base[c] + static_cast<int>((h >> (8 * c)) & 63) - 32, 0, 255));
            }
            px[3] = 255;
        }
    }
    return p;
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace qorfx::test
