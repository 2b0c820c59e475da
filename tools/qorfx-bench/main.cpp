// qorfx-bench: what a frame of the datamosh costs on this machine's GL, through plugMain as a host
// calls it, against the plug-in's own bypass, and what each of its passes costs; then what the
// subject analyser costs the render thread (the body mosh) and its worker per analysed frame; then
// what the body key's glow costs.
#include "tools/qorfx-bench/FrameTiming.h"

#include "host/HostGl.h"
#include "fx/subject/Framing.h"
#include "host/PluginModule.h"
#include "platform/HeadlessGlContext.h"
#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/OptionTable.h"
#include "tools/host-tool/command-line/ToolMain.h"
#include "tools/host-tool/media/MediaFiles.h"

#include <GL/glew.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qorfx::bench {

namespace {

using hosttool::ExitCode;
using hosttool::Failure;

struct Options {
    RunSettings run;
    std::string plugin = QORFX_DEFAULT_PLUGIN;
    std::string bodyMosh = QORFX_BODY_MOSH_PLUGIN;
    std::string bodyKey = QORFX_BODY_KEY_PLUGIN;
    std::string people; // a still picture of people to follow, when given
    bool help = false;
};

// --frames and --warmup: a whole number from `minimum` to 100000.
hosttool::ApplyOption<Options> frameCount(const char* option, int minimum, int RunSettings::*field) {
    return [=](Options& o, const std::string& v, Failure& f) {
        int64_t n = 0;
        if (!hosttool::parseWholeNumber(v, minimum, 100000, n)) {
            return hosttool::badValue(f, option, v,
                                      "a whole number from " + std::to_string(minimum) + " to 100000");
        }
        o.run.*field = static_cast<int>(n);
        return true;
    };
}

// The modules and the picture: a path, not empty.
hosttool::ApplyOption<Options> path(const char* option, std::string Options::*field) {
    return [=](Options& o, const std::string& v, Failure& f) {
        return (o.*field = v, !v.empty()) || hosttool::badValue(f, option, v, "a path");
    };
}

const hosttool::OptionTable<Options>& optionTable() {
    static const hosttool::OptionTable<Options> table = {
        {
            {"frames", 0, "N", "timed frames per figure (default 30, at least 1)",
             frameCount("frames", 1, &RunSettings::frames)},
            {"warmup", 0, "N", "untimed frames before each figure (default 3)",
             frameCount("warmup", 0, &RunSettings::warmup)},
            {"plugin", 0, "PATH",
             "the FFGL module to time through plugMain (default: the one built with this tool)",
             path("plugin", &Options::plugin)},
            {"body-mosh", 0, "PATH",
             "the module with the subject analyser to time (default: the one built with this tool)",
             path("body-mosh", &Options::bodyMosh)},
            {"body-key", 0, "PATH", "the body key module to time (default: the one built with this tool)",
             path("body-key", &Options::bodyKey)},
            {"people", 0, "FILE",
             "a still picture of one or two whole people (basketball2.png, for instance): also time the body "
             "mosh's render thread following them (\"Framing\" \"Full Body\") against \"Close-Up\"",
             path("people", &Options::people)},
            hosttool::helpOption<Options>(),
        },
        {}};
    return table;
}

const hosttool::ExitCodeTable& exitCodeTable() {
    static const hosttool::ExitCodeTable table = {
        {ExitCode::Ok, "figures printed"},
        {ExitCode::Internal, "unexpected internal error"},
        {ExitCode::Usage, "bad usage: unknown option, bad value"},
        {ExitCode::Input, "the --people picture cannot be opened, read or decoded"},
        {ExitCode::Output, "the figures cannot be written to standard output"},
        {ExitCode::Plugin, "a module or OpenGL failed (no context, load, instantiate, process)"},
    };
    return table;
}

void printHelp() {
    std::printf("usage: qorfx-bench [options]\n"
                "Times the datamosh at 1280x720, 1920x1080 and 3840x2160 on this machine's OpenGL, with\n"
                "glFinish after every frame: through plugMain with default parameters and with \"Mix\" 0\n"
                "(the bypass), then each pass of the effect. Then the body mosh at 1920x1080 with the\n"
                "subject analyser (\"Person\" \"AI Person\") against without (\"Whole Frame\"), and the\n"
                "analyser's worker per analysed frame. Then the body key at 1920x1080 and 3840x2160,\n"
                "\"Person\" \"Input Alpha\": \"Glow\" 1 against \"Glow\" 0 and against the bypass, the\n"
                "glow's cost beside the datamosh's. Figures go to stdout.\n\noptions:\n");
    hosttool::printOptionTable(optionTable());
    std::printf("\n");
    hosttool::printExitCodes(exitCodeTable());
}

// Says `error` and returns `code`, for the steps that fail with a reason in a string.
ExitCode failed(ExitCode code, const std::string& error) {
    std::fprintf(stderr, "qorfx-bench: %s\n", error.c_str());
    return code;
}

double ratio(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

// Frames the analyser needs on a still to detect its performers and cut their first crops.
constexpr int kFindPerformersFrames = 20;
// Untimed frames after each switch of "Framing", for the first capture in the new framing.
constexpr int kSwitchFrames = 3;

// "" on success, else the reason.
std::string readStill(const std::string& path, hosttool::Picture& still) {
    std::unique_ptr<hosttool::FrameSource> source;
    bool single = false;
    hosttool::Failure failure;
    hosttool::Frame frame;
    if (!hosttool::openMediaFile(path, hosttool::Rational{}, source, single, failure) ||
        !source->next(frame, failure)) {
        return "cannot read '" + path + "': " + failure.message;
    }
    still = std::move(frame.picture);
    return "";
}

// One "Framing" against "Close-Up": whole frames, then the render thread's own CPU in plugMain
// (without the GL work, which a software GL does on its own threads). The CPU is a mean: the
// analyser captures on some frames only, which a median may leave out.
void printFraming(const char* framing, const HostFigures& g, const char* what) {
    std::printf("  %-9s %7.2f (%7.2f)   Close-Up    %7.2f (%7.2f)   %5.2fx (%s)\n", framing, g.first.median,
                g.first.mean, g.second.median, g.second.mean, ratio(g.first.median, g.second.median), what);
    std::printf("            render thread's own CPU per frame %5.3f against %5.3f ms, %5.2fx\n",
                g.firstCpu.mean, g.secondCpu.mean, ratio(g.firstCpu.mean, g.secondCpu.mean));
}

// "Framing" "Full Body" following the people of --people against "Close-Up".
ExitCode timeFollowing(host::PluginModule& module, const Options& options, const hosttool::Picture& people,
                       const HostComparison& framing) {
    // Switching to "Close-Up" lets the performers go: each stretch of "Full Body" first finds
    // them again, untimed.
    HostComparison following = framing;
    following.still = &people;
    following.settle = kFindPerformersFrames;
    HostFigures g;
    const std::string error = timeThroughHost(module, {1920, 1080}, options.run, following, g);
    if (!error.empty()) {
        return failed(ExitCode::Plugin, error);
    }
    const std::string what = "following the people of " + options.people + ": their crops each capture";
    printFraming("Full Body", g, what.c_str());
    return ExitCode::Ok;
}

// What the worker does besides the networks: steadying, measurements, mask bytes.
double restOf(const fx::AnalysisSteps& s) {
    return s.tracking + s.placing + s.measuring + s.maskBytes;
}

// The close-up path on the wide and the square picture; returns the wide one's total.
std::string printCloseUps(const hosttool::Picture* people, const char* input, const RunSettings& run,
                          double& wideTotal) {
    for (const Size size : {Size{1920, 1080}, Size{1080, 1080}}) {
        AnalyserFigures f;
        const std::string error = timeAnalyser(people, size, fx::kFramingCloseUp, run, 0, f);
        if (!error.empty()) {
            return error;
        }
        const fx::AnalysisSteps& m = f.mean;
        const double total = m.total();
        std::printf("  Close-Up  %dx%-3d on %s (a person on %.0f%% of frames): network %5.2f  face finder %5.2f "
                    "(on %.0f%%)  rest %4.2f  = %5.2f; goal <= 10 ms: %s\n",
                    f.analysed.width, f.analysed.height, input, 100.0 * f.personShare, m.selfie, m.face,
                    100.0 * f.faceShare, restOf(m), total, total <= 10.0 ? "met" : "missed");
        wideTotal = wideTotal == 0.0 ? total : wideTotal;
    }
    return "";
}

// The stage path following the people of the picture, against the close-up path's `closeUp` ms.
std::string printFollowing(const hosttool::Picture& people, const RunSettings& run, double closeUp) {
    AnalyserFigures f;
    const std::string error =
        timeAnalyser(&people, {1920, 1080}, fx::kFramingFullBody, run, kFindPerformersFrames, f);
    if (!error.empty()) {
        return error;
    }
    const fx::AnalysisSteps& m = f.mean;
    const double around = m.tracking + m.detector + m.placing;
    std::printf("  Full Body following %.1f performers: landmarks %.2f per performer, detector %.2f per run on "
                "%.0f%% of frames, placing %.2f, tracking %.2f, rest %.2f = %.2f (%.1fx the close-up path's "
                "%.2f)\n",
                f.landmarkRuns, ratio(m.landmarks, f.landmarkRuns), ratio(m.detector, f.detectorShare),
                100.0 * f.detectorShare, m.placing, m.tracking, m.measuring + m.maskBytes, m.total(),
                ratio(m.total(), closeUp), closeUp);
    std::printf("            around the landmark networks (tracking, detector, placing) %.1f%%, goal <= 20%%: %s\n",
                100.0 * ratio(around, m.landmarks), ratio(around, m.landmarks) <= 0.2 ? "met" : "missed");
    return "";
}

// The analyser's worker, as the analysis reports its steps, on the people of --people or else on
// the moving pattern, where nobody is found.
ExitCode timeAnalyserSteps(const Options& options, const hosttool::Picture* people) {
    const char* input = people ? "the people" : "the pattern";
    std::printf("\nsubject worker, mean ms per analysed frame as the analysis reports its steps (one thread, "
                "each frame analysed before it is drawn):\n");
    double closeUp = 0.0;
    std::string error = printCloseUps(people, input, options.run, closeUp);
    AnalyserFigures searching;
    if (error.empty()) {
        error = timeAnalyser(nullptr, {1920, 1080}, fx::kFramingFullBody, options.run, 0, searching);
    }
    if (!error.empty()) {
        return failed(ExitCode::Plugin, error);
    }
    const fx::AnalysisSteps& s = searching.mean;
    std::printf("  Full Body searching (nobody on the pattern): detector %.2f per run on %.0f%% of frames, "
                "rest %.2f = %.2f\n",
                ratio(s.detector, searching.detectorShare), 100.0 * searching.detectorShare, restOf(s), s.total());
    if (people) {
        error = printFollowing(*people, options.run, closeUp);
    } else {
        std::printf("  (--people FILE: the face finder and the stage path's landmark network on people)\n");
    }
    return error.empty() ? ExitCode::Ok : failed(ExitCode::Plugin, error);
}

ExitCode timeSubject(const Options& options) {
    host::PluginModule module;
    std::string error;
    if (!module.load(options.bodyMosh, error)) {
        return failed(ExitCode::Plugin, error);
    }
    // "Person" "AI Person" (1) against "Whole Frame" (3), the mosh on the person only.
    HostComparison comparison{"Person", 1.0f, 3.0f, {{"Mosh Area", 1.0f}, {"Keep Face", 1.0f}}};
    HostFigures f;
    error = timeThroughHost(module, {1920, 1080}, options.run, comparison, f);
    if (!error.empty()) {
        return failed(ExitCode::Plugin, error);
    }
    std::printf("\n%s at 1920x1080 through plugMain, \"Mosh Area\" Person:\n",
                module.identity().name.c_str());
    std::printf("  AI Person %7.2f (%7.2f)   Whole Frame %7.2f (%7.2f)   %5.2fx; goal <= 1.25x: %s\n",
                f.first.median, f.first.mean, f.second.median, f.second.mean,
                ratio(f.first.median, f.second.median),
                ratio(f.first.median, f.second.median) <= 1.25 ? "met" : "missed");

    // The render thread with "Framing" "Full Body" against "Close-Up": on this input nobody is found,
    // so every capture also draws and reads the detector's letterboxed picture.
    HostComparison framing{
        "Framing", 2.0f, 1.0f, {{"Person", 1.0f}, {"Mosh Area", 1.0f}, {"Keep Face", 1.0f}}};
    // Switching "Framing" resizes the capture target; the figures are of a framing kept.
    framing.settle = kSwitchFrames;
    HostFigures g;
    error = timeThroughHost(module, {1920, 1080}, options.run, framing, g);
    if (!error.empty()) {
        return failed(ExitCode::Plugin, error);
    }
    printFraming("Full Body", g, "the detector's picture each capture");
    // "Auto" following nobody also carries the detector's picture in every capture, for a cut's frame.
    HostComparison searching = framing;
    searching.first = 0.0f;
    error = timeThroughHost(module, {1920, 1080}, options.run, searching, g);
    if (!error.empty()) {
        return failed(ExitCode::Plugin, error);
    }
    printFraming("Auto", g, "following nobody: the detector's picture each capture");
    hosttool::Picture people;
    if (!options.people.empty()) {
        error = readStill(options.people, people);
        if (!error.empty()) {
            return failed(ExitCode::Input, error);
        }
        if (const ExitCode code = timeFollowing(module, options, people, framing); code != ExitCode::Ok) {
            return code;
        }
    }
    return timeAnalyserSteps(options, options.people.empty() ? nullptr : &people);
}

// The body key's render-thread cost with the glow against without and against the bypass; the
// glow's share beside what the datamosh costs over its bypass (`datamosh`, 1080p then 4K).
ExitCode timeBodyKey(const Options& options, const std::vector<HostFigures>& datamosh) {
    host::PluginModule module;
    std::string error;
    if (!module.load(options.bodyKey, error)) {
        return failed(ExitCode::Plugin, error);
    }
    // "Input Alpha" (2): the mask without the worker, so the figures are the key's own
    const std::vector<std::pair<std::string, float>> keyed = {{"Person", 2.0f}, {"Glow", 1.0f}};
    std::printf("\n%s through plugMain, \"Person\" Input Alpha:\n", module.identity().name.c_str());
    std::printf("  %-10s %-18s %-18s %-18s %-12s %s\n", "size", "Glow 1", "Glow 0", "bypass (Mix 0)",
                "glow costs", "datamosh costs");
    const Size sizes[] = {{1920, 1080}, {3840, 2160}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        HostFigures glow;
        HostFigures bypass;
        error =
            timeThroughHost(module, sizes[i], options.run, HostComparison{"Glow", 1.0f, 0.0f, keyed}, glow);
        if (error.empty()) {
            error = timeThroughHost(module, sizes[i], options.run, HostComparison{"Mix", 1.0f, 0.0f, keyed},
                                    bypass);
        }
        if (!error.empty()) {
            return failed(ExitCode::Plugin, error);
        }
        const double glowCost = glow.first.median - glow.second.median;
        const HostFigures& mosh = datamosh[i];
        const double moshCost = mosh.first.median - mosh.second.median;
        std::printf("  %4dx%-4d  %7.2f (%7.2f) %7.2f (%7.2f) %7.2f (%7.2f) %8.2f     %8.2f; goal glow < "
                    "datamosh: %s\n",
                    sizes[i].width, sizes[i].height, glow.first.median, glow.first.mean, glow.second.median,
                    glow.second.mean, bypass.second.median, bypass.second.mean, glowCost, moshCost,
                    glowCost < moshCost ? "met" : "missed");
    }
    return ExitCode::Ok;
}

ExitCode run(const Options& options) {
    platform::HeadlessGlContext context;
    std::string error;
    if (!host::createHostContext(context, error)) {
        return failed(ExitCode::Plugin, "no OpenGL 4.1 context: " + error);
    }
    host::PluginModule module;
    if (!module.load(options.plugin, error)) {
        return failed(ExitCode::Plugin, error);
    }
    std::printf("%s on %s, %s\n", module.identity().name.c_str(),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("%d timed frames per figure after %d warm-up frames, glFinish after each; ms per frame as "
                "median (mean)\n\n",
                options.run.frames, options.run.warmup);

    const Size sizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    std::vector<HostFigures> host;
    std::printf("through plugMain    %-20s %-20s %s\n", "effect", "bypass (Mix 0)", "effect / bypass");
    for (const Size size : sizes) {
        HostFigures f;
        error = timeThroughHost(module, size, options.run, HostComparison{}, f);
        if (!error.empty()) {
            return failed(ExitCode::Plugin, error);
        }
        std::printf("  %4dx%-4d         %7.2f (%7.2f)    %7.2f (%7.2f)    %5.2fx\n", size.width, size.height,
                    f.first.median, f.first.mean, f.second.median, f.second.mean,
                    ratio(f.first.median, f.second.median));
        host.push_back(f);
    }
    const HostFigures& hd = host[1];
    const HostFigures& uhd = host[2];
    std::printf("\n3840x2160 / 1920x1080: effect %.2fx, bypass %.2fx\n",
                ratio(uhd.first.median, hd.first.median), ratio(uhd.second.median, hd.second.median));
    std::printf("goals: effect <= 6x bypass at 1920x1080: %s (%.2fx); 4K <= 2.5x 1080p: %s (%.2fx)\n\n",
                ratio(hd.first.median, hd.second.median) <= 6.0 ? "met" : "missed",
                ratio(hd.first.median, hd.second.median),
                ratio(uhd.first.median, hd.first.median) <= 2.5 ? "met" : "missed",
                ratio(uhd.first.median, hd.first.median));

    std::printf("passes (effect linked in, glFinish at every program switch), mean ms per frame:\n");
    for (const Size size : sizes) {
        PassFigures f;
        error = timePasses(size, options.run, f);
        if (!error.empty()) {
            return failed(ExitCode::Plugin, error);
        }
        double total = 0.0;
        double motion = 0.0;
        std::string line;
        for (size_t i = 0; i < f.labels.size(); ++i) {
            total += f.ms[i];
            motion += f.labels[i] == std::string("mosh-motion") ? f.ms[i] : 0.0;
            char part[64];
            std::snprintf(part, sizeof part, "  %s %.2f", f.labels[i].c_str(), f.ms[i]);
            line += part;
        }
        std::printf("  %4dx%-4d %s  = %.2f; mosh-motion %.1f%% of it\n", size.width, size.height,
                    line.c_str(), total, 100.0 * ratio(motion, total));
    }
    const ExitCode subject = timeSubject(options);
    const ExitCode key = timeBodyKey(options, {host[1], host[2]});
    return subject != ExitCode::Ok ? subject : key;
}

} // namespace

} // namespace qorfx::bench

int main(int argc, char** argv) {
    using namespace qorfx;
    return hosttool::toolMain("qorfx-bench", [&] {
        hosttool::Console console("qorfx-bench");
        bench::Options options;
        hosttool::ExitCode code = hosttool::ExitCode::Ok;
        if (!hosttool::startUp<bench::Options>(console, bench::optionTable(), argc, argv, options,
                                               bench::printHelp, code)) {
            return code;
        }
        return hosttool::finishOutput(console, bench::run(options));
    });
}
