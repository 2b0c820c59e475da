// The command line of qorfx-render: one option table drives both the parsing and --help.
#include "tools/qorfx-render/CommandLine.h"

#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/HostOptions.h"
#include "tools/host-tool/command-line/ToolMain.h"
#include "tools/host-tool/media/MediaFiles.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::render {

// The render tool is made of the host-tool pieces throughout.
using namespace hosttool;

namespace {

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

const OptionTable<Options>& optionTable() {
    static const OptionTable<Options> table = {
        {
            {"output", 'o', "FILE",
             "where to write: a video (container from the name; .mp4 is H.264), a PNG sequence "
             "(a name with %d or %04d, numbered from 1) or one PNG (the last frame)",
             [](Options& o, const std::string& v, Failure&) { return o.output = v, true; }},
            {"codec", 0, "NAME",
             "the video codec of a video output (listed below; default H.264 where the container takes it)",
             [](Options& o, const std::string& v, Failure&) { return o.codec = v, true; }},
            {"sheet", 0, "FILE.png", "also write a contact sheet: a few frames, input beside output",
             [](Options& o, const std::string& v, Failure&) { return o.sheet = v, true; }},
            presetOption<Options>(),
            setOption<Options>(
                "set a parameter before the first frame, by its host name, to the value a host sends "
                "(0..1 for most; repeatable)"),
            {"press", 0, "NAME@SECONDS", "press a button parameter for one frame at a clip time (repeatable)",
             [](Options& o, const std::string& v, Failure& f) { return o.parameters.addPress(v, f); }},
            {"bpm", 0, "TEMPO",
             "send this tempo every frame, with the bar phase from clip time (4 beats a bar)",
             [](Options& o, const std::string& v, Failure& f) { return o.parameters.setBpm(v, f); }},
            {"beat-from-audio", 0, nullptr,
             "find the beat in the input's audio track before rendering and send each frame the tempo and "
             "the bar phase the music has at its time (4/4, bars from where the kick comes in)",
             [](Options& o, const std::string&, Failure&) { return o.beatFromAudio = true, true; }},
            {"audio", 0, "FILE",
             "with --beat-from-audio: find the beat in FILE's audio instead (it starts at 0 s)",
             [](Options& o, const std::string& v, Failure&) { return o.audio = v, true; }},
            {"bar-offset", 0, "BEATS",
             "with --beat-from-audio: the bars start this many beats after the downbeat found (for music "
             "whose first bar is not on its first kick)",
             [](Options& o, const std::string& v, Failure& f) {
                 return (parseNumber(v, o.barOffset) && std::fabs(o.barOffset) <= 1000) ||
                        badValue(f, "bar-offset", v, "a number of beats");
             }},
            {"list", 0, nullptr, "print the plug-in's parameters as a host shows them, and stop",
             [](Options& o, const std::string&, Failure&) { return o.list = true, true; }},
            {"thumbnail", 0, "FILE.png",
             "write the plug-in's thumbnail, as a host's effect browser shows it, and stop",
             [](Options& o, const std::string& v, Failure&) { return o.thumbnail = v, true; }},
            pluginOption<Options>(),
            {"realtime", 0, nullptr,
             "pace the frames in real time and let the plug-in keep its own clock, its analysers running "
             "beside the frames, as a live host shows it (the default renders on the clip's clock)",
             [](Options& o, const std::string&, Failure&) { return o.realtime = true, true; }},
            {"fast", 0, nullptr,
             "never pace the frames: what the default does with our modules; a plug-in that keeps its own "
             "clock (--plugin) then sees the clip go by faster than real time",
             [](Options& o, const std::string&, Failure&) { return o.fast = true, true; }},
            framesOption<Options>("render at most N frames; a still image is repeated N times"),
            {"rate", 0, "FPS",
             "frame rate of image sequences and still images (default 25; 30000/1001 works)",
             [](Options& o, const std::string& v, Failure& f) {
                 return parseRate(v, o.pictureRate) ||
                        badValue(f, "rate", v, "frames per second from 0.001 to 1000");
             }},
            sizeOption<Options>(
                "output size (default: the input's); the plug-in scales the input, as a host's preview does"),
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
            overwriteOption<Options>(),
            helpOption<Options>(),
        },
        inputOperand<Options>()};
    return table;
}

const ExitCodeTable& exitCodeTable() {
    static const ExitCodeTable table = {
        {ExitCode::Ok, "done"},
        {ExitCode::Internal, "unexpected internal error"},
        {ExitCode::Usage, "bad usage: unknown option, bad value, unknown parameter name"},
        {ExitCode::Input, "the input cannot be opened, read or decoded"},
        {ExitCode::Output, "the output cannot be written (nothing is left behind)"},
        {ExitCode::Plugin, "the plug-in or OpenGL failed (load, instantiate, process)"},
        {ExitCode::Interrupted, "interrupted with Ctrl-C (nothing is left behind)"},
        {ExitCode::Terminated, "stopped with SIGTERM (nothing is left behind)"},
    };
    return table;
}

void printHelp(const std::string& codecs) {
    std::printf("usage: qorfx-render [options] [INPUT] -o OUTPUT\n"
                "       qorfx-render --list [--plugin PATH]\n"
                "       qorfx-render --thumbnail FILE.png [--plugin PATH]\n\n"
                "Runs an FFGL 2.x effect plug-in over INPUT (a video file, an image sequence such as\n"
                "'frames/f%%04d.png', or a still image) in a headless OpenGL 4.1 context, as a host would,\n"
                "and writes the result. Without INPUT it renders a built-in 4-second clip (640x360,\n"
                "30 fps: moving textured objects, a camera pan and a hard cut).\n\n"
                "Each frame is rendered at its time in the clip, as fast as the machine goes: our modules\n"
                "take the clip's time for their clock and analyse every frame before drawing it, so a\n"
                "render gives the same pictures on any machine. Another plug-in (--plugin) that does not\n"
                "offer this is paced in real time instead, with a note.\n\noptions:\n");
    printOptionTable(optionTable());
    if (!codecs.empty()) {
        std::printf(
            "\ncodecs (--codec; alpha is kept straight where the codec holds it, else the picture is put "
            "over black):\n%s",
            codecs.c_str());
    }
    std::printf("\n");
    printExitCodes(exitCodeTable());
    std::printf(
        "\nexamples:\n"
        "  qorfx-render -o out/demo.mp4 --sheet out/demo-sheet.png\n"
        "  qorfx-render clip.mp4 -o moshed.mp4 --set \"Block Size=0.6\" --press \"Keyframe Now@2.5\"\n"
        "  qorfx-render clip.mp4 -o moshed.mov --codec hap     # for a VJ host's clip library\n"
        "  qorfx-render 'frames/f%%04d.png' --rate 24 --bpm 128 --set \"Beat Keyframe=1\" -o "
        "'out/f%%04d.png'\n"
        "  qorfx-render set.mp4 --beat-from-audio --set \"Beat Keyframe=1\" -o moshed.mp4   # a keyframe on "
        "every bar\n");
}

bool checkCombinations(const Options& options, Failure& failure) {
    if (options.realtime && options.fast) {
        return fail(failure, ExitCode::Usage, "--realtime and --fast: choose one");
    }
    if (!options.beatFromAudio && (!options.audio.empty() || options.barOffset != 0.0)) {
        return fail(failure, ExitCode::Usage,
                    std::string(options.audio.empty() ? "--bar-offset" : "--audio") +
                        " goes with --beat-from-audio");
    }
    if (options.beatFromAudio && options.parameters.beatGrid().bpm > 0) {
        return fail(failure, ExitCode::Usage, "--bpm and --beat-from-audio: choose one");
    }
    return true;
}

} // namespace

bool parseCommandLine(int argc, char** argv, Options& options, Failure& failure) {
    return parseOptions("qorfx-render", optionTable(), argc, argv, options, failure) &&
           (options.help || checkCombinations(options, failure));
}

bool startUp(Console& console, int argc, char** argv, Options& options, ExitCode& code) {
    return hosttool::startUp<Options>(
        console, optionTable(), argc, argv, options, [] { printHelp(videoCodecList()); }, code,
        checkCombinations);
}

} // namespace qorfx::render
