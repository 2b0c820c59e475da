// qorfx-render: a command-line FFGL 2.x host. Runs an effect plug-in over a video file, an image
// sequence, a still image or the built-in clip, headless, and writes a video or PNG pictures.
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/ToolMain.h"
#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/ThumbnailFile.h"
#include "tools/host-tool/session/StopSignal.h"
#include "tools/qorfx-render/CommandLine.h"
#include "tools/qorfx-render/RenderJob.h"

namespace qorfx::render {

// The render tool is made of the host-tool pieces throughout.
using namespace hosttool;

namespace {

ExitCode run(int argc, char** argv) {
    Console console("qorfx-render");
    Options options;
    options.pluginPath = QORFX_DEFAULT_PLUGIN;
    ExitCode code = ExitCode::Ok;
    if (!startUp(console, argc, argv, options, code)) {
        return code;
    }
    captureLibraryLog();
    watchStopSignals();
    return options.list ? runList(options, console)
           : !options.thumbnail.empty()
               ? writeThumbnail(options.pluginPath, options.thumbnail, options.overwrite, console)
               : runRender(options, console);
}

} // namespace

} // namespace qorfx::render

int main(int argc, char** argv) {
    return qorfx::hosttool::toolMain("qorfx-render", [&] { return qorfx::render::run(argc, argv); });
}
