// The command line of qorfx-render: one option table drives both the parsing and --help.
#include "tools/qorfx-render/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::render {

namespace {

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    double w = 0, h = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) {
        return false;
    }
    const auto whole = [](double v) { return v >= 1 && v <= 16384 && std::floor(v) == v; };
    // Checked before the conversion: a double beyond int's range has no int value.
    if (!whole(w) || !whole(h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseRate(const std::string& text, Rational& rate) {
    const size_t slash = text.find('/');
    double num = 0, den = 1;
    if (slash == std::string::npos
            ? !parseNumber(text, num)
            : !parseNumber(text.substr(0, slash), num) || !parseNumber(text.substr(slash + 1), den)) {
        return false;
    }
    // At least a thousandth: below it the rate would round to 0 frames per second.
    if (!(num > 0 && den > 0 && num / den >= 0.001 && num / den <= 1000)) {
        return false;
    }
    // Decimal rates such as 29.97 become thousandths.
    const bool whole = std::floor(num) == num && std::floor(den) == den && num < 1e6 && den < 1e6;
    rate = whole ? Rational{static_cast<int>(num), static_cast<int>(den)}
                 : Rational{static_cast<int>(std::lround(num / den * 1000)), 1000};
    return true;
}

// Far beyond any render (over a year at 25 fps), and within int64_t.
constexpr double kMaxFrames = 1e9;

using Handler = std::function<bool(Options&, const std::string&, Failure&)>;

struct OptionSpec {
    const char* longName; // without the dashes
    char shortName;       // 0 when none
    const char* argument; // nullptr for a flag
    const char* help;
    Handler apply;
};

bool badValue(Failure& failure, const std::string& option, const std::string& value,
              const std::string& expected) {
    return fail(failure, ExitCode::Usage, "--" + option + " " + inQuotes(value) + ": expected " + expected);
}

const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"output", 'o', "FILE",
         "where to write: a video (container from the name; .mp4 is H.264), a PNG sequence "
         "(a name with %d or %04d, numbered from 1) or one PNG (the last frame)",
         [](Options& o, const std::string& v, Failure&) { return o.output = v, true; }},
        {"sheet", 0, "FILE.png", "also write a contact sheet: a few frames, input beside output",
         [](Options& o, const std::string& v, Failure&) { return o.sheet = v, true; }},
        {"set", 0, "NAME=VALUE",
         "set a parameter before the first frame, by its host name, to the value a host sends "
         "(0..1 for most; repeatable)",
         [](Options& o, const std::string& v, Failure& f) { return o.parameters.addSet(v, f); }},
        {"press", 0, "NAME@SECONDS", "press a button parameter for one frame at a clip time (repeatable)",
         [](Options& o, const std::string& v, Failure& f) { return o.parameters.addPress(v, f); }},
        {"bpm", 0, "TEMPO", "send this tempo every frame, with the bar phase from clip time (4 beats a bar)",
         [](Options& o, const std::string& v, Failure& f) { return o.parameters.setBpm(v, f); }},
        {"list", 0, nullptr, "print the plug-in's parameters as a host shows them, and stop",
         [](Options& o, const std::string&, Failure&) { return o.list = true, true; }},
        {"plugin", 0, "PATH", "the FFGL 2.x effect module to load (default: the one this project builds)",
         [](Options& o, const std::string& v, Failure&) { return o.pluginPath = v, true; }},
        {"fast", 0, nullptr,
         "render as fast as possible instead of in real time (the plug-in's own clock then falls "
         "behind the clip, so its timed keyframes come later in the clip)",
         [](Options& o, const std::string&, Failure&) { return o.fast = true, true; }},
        {"frames", 0, "N", "render at most N frames; a still image is repeated N times",
         [](Options& o, const std::string& v, Failure& f) {
             double n = 0;
             if (!parseNumber(v, n) || n < 1 || n > kMaxFrames || std::floor(n) != n) {
                 return badValue(f, "frames", v, "a whole number from 1 to 1000000000");
             }
             o.maxFrames = static_cast<int64_t>(n);
             return true;
         }},
        {"rate", 0, "FPS", "frame rate of image sequences and still images (default 25; 30000/1001 works)",
         [](Options& o, const std::string& v, Failure& f) {
             return parseRate(v, o.pictureRate) ||
                    badValue(f, "rate", v, "frames per second from 0.001 to 1000");
         }},
        {"size", 0, "WxH",
         "output size (default: the input's); the plug-in scales the input, as a host's preview does",
         [](Options& o, const std::string& v, Failure& f) {
             return parseSize(v, o.outputWidth, o.outputHeight) ||
                    badValue(f, "size", v, "WIDTHxHEIGHT, e.g. 1280x720");
         }},
        {"texture", 0, "exact|pow2|WxH",
         "allocate the input texture at the picture's size, the next powers of two, or a fixed size; "
         "the picture sits in its lower-left corner",
         [](Options& o, const std::string& v, Failure& f) {
             if (v == "exact" || v == "pow2") {
                 o.texture.kind = v == "exact" ? TextureSize::Kind::Exact : TextureSize::Kind::PowerOfTwo;
                 return true;
             }
             o.texture.kind = TextureSize::Kind::Fixed;
             return parseSize(v, o.texture.width, o.texture.height) ||
                    badValue(f, "texture", v, "exact, pow2 or WIDTHxHEIGHT");
         }},
        {"overwrite", 'y', nullptr, "overwrite existing output files",
         [](Options& o, const std::string&, Failure&) { return o.overwrite = true, true; }},
        {"help", 'h', nullptr, "show this help",
         [](Options& o, const std::string&, Failure&) { return o.help = true, true; }},
    };
    return table;
}

// Prints `text` from column `indent` (the cursor is there already), breaking lines before `width`.
void printWrapped(const std::string& text, size_t indent, size_t width) {
    size_t column = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        if (column > indent && column + 1 + word.size() > width) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        }
        if (column > indent) {
            std::printf(" ");
            ++column;
        }
        std::printf("%s", word.c_str());
        column += word.size();
        start = end + 1;
    }
    std::printf("\n");
}

const OptionSpec* findOption(const std::string& arg, std::string& inlineValue, bool& hasInline) {
    hasInline = false;
    for (const auto& spec : optionTable()) {
        if (arg.size() == 2 && arg[0] == '-' && spec.shortName != 0 && arg[1] == spec.shortName) {
            return &spec;
        }
        const std::string name = std::string("--") + spec.longName;
        if (arg == name) {
            return &spec;
        }
        if (spec.argument != nullptr && arg.rfind(name + "=", 0) == 0) {
            inlineValue = arg.substr(name.size() + 1);
            hasInline = true;
            return &spec;
        }
    }
    return nullptr;
}

} // namespace

void printHelp() {
    std::printf("usage: qorfx-render [options] [INPUT] -o OUTPUT\n"
                "       qorfx-render --list [--plugin PATH]\n\n"
                "Runs an FFGL 2.x effect plug-in over INPUT (a video file, an image sequence such as\n"
                "'frames/f%%04d.png', or a still image) in a headless OpenGL 4.1 context, as a host would,\n"
                "and writes the result. Without INPUT it renders a built-in 4-second clip (640x360,\n"
                "30 fps: moving textured objects, a camera pan and a hard cut).\n\noptions:\n");
    for (const auto& spec : optionTable()) {
        std::string names = spec.shortName != 0 ? std::string("-") + spec.shortName + ", " : "    ";
        names += std::string("--") + spec.longName;
        if (spec.argument != nullptr) {
            names += std::string(" ") + spec.argument;
        }
        std::printf("  %-30s ", names.c_str());
        printWrapped(spec.help, 33, 100);
    }
    std::printf(
        "\nexit codes:\n"
        "  0  done\n"
        "  1  unexpected internal error\n"
        "  2  bad usage: unknown option, bad value, unknown parameter name\n"
        "  3  the input cannot be opened, read or decoded\n"
        "  4  the output cannot be written (nothing is left behind)\n"
        "  5  the plug-in or OpenGL failed (load, instantiate, process)\n"
        "130  interrupted with Ctrl-C (nothing is left behind)\n"
        "143  stopped with SIGTERM (nothing is left behind)\n\n"
        "examples:\n"
        "  qorfx-render -o out/demo.mp4 --sheet out/demo-sheet.png\n"
        "  qorfx-render clip.mp4 -o moshed.mp4 --set \"Block Size=0.6\" --press \"Keyframe Now@2.5\"\n"
        "  qorfx-render 'frames/f%%04d.png' --rate 24 --bpm 128 --set \"Beat Keyframe=1\" -o "
        "'out/f%%04d.png'\n");
}

bool parseCommandLine(int argc, char** argv, Options& options, Failure& failure) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!options.input.empty()) {
                return fail(failure, ExitCode::Usage,
                            "two inputs given, " + inQuotes(options.input) + " and " + inQuotes(arg) +
                                " (only one is rendered)");
            }
            options.input = arg;
            continue;
        }
        std::string value;
        bool hasInline = false;
        const OptionSpec* spec = findOption(arg, value, hasInline);
        if (spec == nullptr) {
            return fail(failure, ExitCode::Usage,
                        "unknown option " + inQuotes(arg) + " (qorfx-render --help lists them)");
        }
        if (spec->argument != nullptr && !hasInline) {
            if (i + 1 >= argc) {
                return fail(failure, ExitCode::Usage,
                            "option " + inQuotes(arg) + " needs a value (" + spec->argument + ")");
            }
            value = argv[++i];
        }
        if (!spec->apply(options, value, failure)) {
            return false;
        }
    }
    return true;
}

} // namespace qorfx::render
