#include "tools/qorfx-render/RenderJob.h"

#include "tools/host-tool/beat/AudioBeat.h"
#include "tools/host-tool/command-line/Progress.h"
#include "tools/host-tool/media/ContactSheet.h"
#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/MediaWriter.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/SyntheticClip.h"
#include "tools/host-tool/session/Frei0rListing.h"
#include "tools/host-tool/session/Pacer.h"
#include "tools/host-tool/session/ParameterListing.h"
#include "tools/host-tool/session/StopSignal.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qorfx::render {

// The render tool is made of the host-tool pieces throughout.
using namespace hosttool;

namespace {

std::string rateText(Rational rate) {
    char text[32];
    if (rate.den == 1) {
        std::snprintf(text, sizeof text, "%d fps", rate.num);
    } else {
        std::snprintf(text, sizeof text, "%.3f fps", rate.value());
    }
    return text;
}

bool checkOutputs(const Options& options, Failure& failure) {
    if (options.output.empty()) {
        return fail(failure, ExitCode::Usage, "no output file: give -o FILE (qorfx-render --help shows how)");
    }
    if (!checkOutput(options.output, options.codec, options.overwrite, failure)) {
        return false;
    }
    if (options.sheet.empty()) {
        return true;
    }
    if (outputKindOf(options.sheet) != OutputKind::Png) {
        return notOnePng("--sheet", options.sheet, "contact sheet", failure);
    }
    return checkNotSameFile("--sheet", options.sheet, "-o", options.output, failure) &&
           checkOutputPath(options.sheet, options.overwrite, failure);
}

bool openSource(const Options& options, std::unique_ptr<FrameSource>& source, bool& still, Failure& failure) {
    if (options.input.empty()) {
        source = std::make_unique<SyntheticClip>(
            options.outputWidth > 0 ? options.outputWidth : SyntheticClip::kDefaultWidth,
            options.outputHeight > 0 ? options.outputHeight : SyntheticClip::kDefaultHeight);
        return true;
    }
    return openMediaFile(options.input, options.pictureRate, source, still, failure);
}

struct Rendered {
    int64_t frames = 0;
    double lastTime = 0.0;
};

// On the clip's clock unless asked for real time; a plug-in without it is paced unless --fast.
bool paceInRealTime(const Options& options, Console& console, RenderSession& session) {
    if (options.realtime) {
        return true;
    }
    if (session.instance().enableCapability(ffgl::kCapOfflineRendering)) {
        return false;
    }
    if (options.fast) {
        return false;
    }
    console.note("plug-in " + inQuotes(session.module().identity().name) +
                 " keeps its own clock: frames are paced in real time (--fast does not pace them)");
    return true;
}

bool renderFrames(Options& options, Console& console, FrameSource& source, bool still, RenderSession& session,
                  MediaWriter& writer, ContactSheet& sheet, Rendered& done, Failure& failure) {
    const ClipInfo& clip = source.info();
    int64_t expected = still ? std::max<int64_t>(1, options.maxFrames) : clip.expectedFrames;
    if (options.maxFrames > 0 && expected > 0) {
        expected = std::min(expected, options.maxFrames);
    }
    Pacer pacer(paceInRealTime(options, console, session), 1.0 / clip.rate.value());
    Progress progress(console, expected);
    Frame frame;
    Picture output;
    while (options.maxFrames == 0 || done.frames < options.maxFrames) {
        if (!checkNotStopped(done.frames, "; nothing was written", failure)) {
            progress.finish();
            return false;
        }
        if (still && done.frames > 0) {
            if (options.maxFrames == 0) {
                break;
            }
            frame.index = done.frames;
            frame.time = static_cast<double>(done.frames) * clip.rate.den / clip.rate.num;
        } else if (!source.next(frame, failure)) {
            if (failure.code != ExitCode::Ok) {
                progress.finish();
                return false;
            }
            break;
        }
        if (pacer.wait(frame.time)) {
            console.warning("rendering fell behind real time at frame " + std::to_string(frame.index) + " (" +
                            rateText(clip.rate) +
                            "); from there the plug-in's own clock runs ahead of the clip");
        }
        options.parameters.applyFrame(session.instance(), frame.time);
        if (!session.render(frame.picture, frame.time, output, failure)) {
            progress.finish();
            return false;
        }
        for (const auto& warning : session.takeWarnings()) {
            console.warning(warning);
        }
        if (!writer.write(output, failure)) {
            progress.finish();
            return false;
        }
        if (!options.sheet.empty()) {
            sheet.add(frame, output);
        }
        ++done.frames;
        done.lastTime = frame.time;
        progress.update(done.frames);
    }
    progress.finish();
    return true;
}

// The beat of the input's audio (or --audio's), laid over the clip before any frame.
bool findBeat(Options& options, Failure& failure) {
    const std::string& path = options.audio.empty() ? options.input : options.audio;
    if (path.empty()) {
        return fail(
            failure, ExitCode::Usage,
            "--beat-from-audio: the built-in clip has no audio; give an input with sound or --audio FILE");
    }
    BeatGrid grid;
    if (!findAudioBeat(path, grid, failure)) {
        return false;
    }
    grid.barOffset += options.barOffset;
    options.parameters.setBeat(grid);
    std::printf("beat of %s: %.2f BPM, first beat at %.3f s, first downbeat at %.3f s\n", inQuotes(path).c_str(),
                grid.bpm, grid.firstBeat, grid.firstDownbeat());
    return true;
}

bool render(Options& options, Console& console, Failure& failure) {
    if (!checkOutputs(options, failure)) {
        return false;
    }
    if (options.beatFromAudio && !findBeat(options, failure)) {
        return false;
    }
    std::unique_ptr<FrameSource> source;
    bool still = false;
    if (!openSource(options, source, still, failure)) {
        return false;
    }
    const ClipInfo clip = source->info();
    const int width = options.outputWidth > 0 ? options.outputWidth : clip.width;
    const int height = options.outputHeight > 0 ? options.outputHeight : clip.height;

    RenderSession session;
    const auto logLine = [&console](const std::string& line) { console.pluginLine(line); };
    if (!session.load(options.pluginPath, logLine, failure) ||
        !options.parameters.resolve(session.module(), failure) ||
        !session.start(width, height, clip.width, clip.height, options.texture, failure) ||
        !options.parameters.applyStart(session.instance(), failure)) {
        return false;
    }
    MediaWriter writer;
    if (!writer.open(options.output, options.codec, width, height, clip.rate, options.overwrite, failure)) {
        return false;
    }
    ContactSheet sheet;
    Rendered done;
    if (!renderFrames(options, console, *source, still, session, writer, sheet, done, failure)) {
        writer.abandon();
        return false;
    }
    if (done.frames == 0) {
        writer.abandon();
        return fail(failure, ExitCode::Input,
                    "cannot read " + inQuotes(options.input) + ": it holds no frames");
    }
    // Every output complete under its temporary name before any is renamed into place.
    OutputFile sheetFile;
    if (!options.sheet.empty()) {
        sheetFile.prepare(options.sheet);
    }
    if (!writer.finish(failure) || (!options.sheet.empty() && !sheet.write(sheetFile, failure))) {
        writer.abandon();
        return false;
    }
    if (!writer.commit(failure) || (!options.sheet.empty() && !sheetFile.commit(failure))) {
        return false;
    }
    std::printf("wrote %s: %lld frames, %dx%d, %s\n", inQuotes(options.output).c_str(),
                static_cast<long long>(done.frames), width, height, rateText(clip.rate).c_str());
    if (!options.sheet.empty()) {
        std::printf("wrote %s: contact sheet, input left, output right\n", inQuotes(options.sheet).c_str());
    }
    for (const auto& warning : options.parameters.unusedPresses(done.lastTime)) {
        console.warning(warning);
    }
    session.close();
    return true;
}

} // namespace

ExitCode runRender(Options& options, Console& console) {
    Failure failure;
    if (render(options, console, failure)) {
        return ExitCode::Ok;
    }
    console.error(failure.message);
    return failure.code;
}

ExitCode runList(Options& options, Console& console) {
    if (hosttool::isFrei0rModule(options.pluginPath)) {
        return hosttool::listFrei0rParameters(options.pluginPath, console);
    }
    return listParameters(options.pluginPath, options.parameters, console);
}

} // namespace qorfx::render
