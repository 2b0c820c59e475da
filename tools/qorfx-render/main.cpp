// qorfx-render: a command-line FFGL 2.x host. Runs an effect plug-in over a video file, an image
// sequence, a still image or the built-in clip, headless, and writes a video or PNG pictures.
#include "tools/host-tool/Console.h"
#include "tools/host-tool/MediaFiles.h"
#include "tools/host-tool/ThumbnailFile.h"
#include "tools/qorfx-render/CommandLine.h"
#include "tools/qorfx-render/RenderJob.h"

#include <csignal>
#include <cstdio>
#include <exception>

namespace qorfx::render {

namespace {

extern "C" void onStopSignal(int signal) {
    requestStop(signal);
}

int run(int argc, char** argv) {
    Console console("qorfx-render");
    Options options;
    options.pluginPath = QORFX_DEFAULT_PLUGIN;
    Failure failure;
    if (!parseCommandLine(argc, argv, options, failure)) {
        console.error(failure.message);
        return static_cast<int>(failure.code);
    }
    if (options.help) {
        printHelp(videoCodecList());
        return console.finishStandardOutput() ? 0 : static_cast<int>(ExitCode::Output);
    }
    captureLibraryLog();
    std::signal(SIGINT, &onStopSignal);
    std::signal(SIGTERM, &onStopSignal);
    const ExitCode code = options.list                 ? runList(options, console)
                          : !options.thumbnail.empty() ? writeThumbnail(options.pluginPath, options.thumbnail,
                                                                        options.overwrite, console)
                                                       : runRender(options, console);
    return static_cast<int>(code);
}

} // namespace

} // namespace qorfx::render

int main(int argc, char** argv) {
    try {
        return qorfx::render::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qorfx-render: internal error: %s\n", e.what());
    }
    return static_cast<int>(qorfx::render::ExitCode::Internal);
}
