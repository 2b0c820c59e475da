#include "tools/qorfx-live/LiveShow.h"

#include "tools/host-tool/MediaFiles.h"
#include "tools/host-tool/OutputFile.h"
#include "tools/host-tool/PngFile.h"
#include "tools/host-tool/RenderSession.h"
#include "tools/host-tool/StopSignal.h"
#include "tools/qorfx-live/ControlQueue.h"
#include "tools/qorfx-live/ControlWindow.h"
#include "tools/qorfx-live/FrameCapture.h"
#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/FramePacing.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveInput.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/LogTail.h"
#include "tools/qorfx-live/OscListener.h"
#include "tools/qorfx-live/PresetShelf.h"
#include "tools/qorfx-live/Recorder.h"
#include "tools/qorfx-live/ShowCommands.h"
#include "tools/qorfx-live/ShowFigures.h"
#include "tools/qorfx-live/ShowTempo.h"
#include "tools/qorfx-live/StatusLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qorfx::live {

using render::ExitCode;
using render::fail;
using render::Failure;
using render::inQuotes;

namespace {

bool writeSnapshot(const std::string& path, const render::Picture& picture, Failure& failure) {
    render::OutputFile file;
    file.prepare(path);
    return render::writePngFile(picture, file.temporaryPath(), path, failure) && file.commit(failure);
}

struct Shown {
    int64_t frames = 0;
    int64_t inputFrame = 0;
};

// --record: what the window shows, read without waiting and encoded on the recorder's thread.
struct Recording {
    bool on = false;
    int width = 0;
    int height = 0;
    FrameCapture capture;
    Recorder recorder;
    render::Picture picture;
    double shownAt = 0.0;

    // Hands over the reads that have finished; at the end, every read, waiting for room.
    void collect(bool last) {
        while (capture.take(picture, shownAt, last)) {
            recorder.offer(std::move(picture), shownAt, last);
        }
    }
};

render::Rational recordingRate(double refresh) {
    const double rounded = std::round(refresh);
    if (std::abs(refresh - rounded) < 0.01) {
        return {static_cast<int>(rounded), 1};
    }
    return {static_cast<int>(std::lround(refresh * 1000)), 1000};
}

// Frames per second over the last second, for the control window.
struct RecentRate {
    double since = 0.0;
    int64_t frames = 0;
    double rate = 0.0;

    void shown(double now) {
        ++frames;
        if (now - since >= 1.0) {
            rate = static_cast<double>(frames) / (now - since);
            since = now;
            frames = 0;
        }
    }
};

// Everything the show's loop works with.
struct Show {
    const LiveOptions& options;
    render::Console& console;
    LiveInput& input;
    LiveWindow& window;
    ControlWindow& controlWindow;
    StatusLine& statusLine;
    render::RenderSession& session;
    ControlQueue& queue;
    Stage& stage;
    PresetShelf& shelf;
    LogTail& log;
    Recording& recording;
    Shown& shown;
};

bool switchInput(const InputChoice& choice, Show& show, Failure& failure) {
    LiveOptions options = show.options;
    options.input = choice.kind == InputChoice::Kind::File ? choice.path : std::string();
    options.camera = choice.kind == InputChoice::Kind::Camera ? choice.path : std::string();
    Failure openFailure;
    if (!show.input.open(options, openFailure)) {
        show.console.warning("ui: " + openFailure.message + " (the input stays " + show.input.description +
                             ")");
        show.log.add(openFailure.message);
        return true;
    }
    const render::ClipInfo& clip = show.input.feed->info();
    if (!show.session.changeInput(clip.width, clip.height, failure)) {
        return false;
    }
    show.input.feed->start();
    std::printf("ui: input %s\n", show.input.description.c_str());
    std::fflush(stdout);
    return true;
}

bool drawControls(double now, const FrameStats& stats, const RecentRate& rate, Show& show, Failure& failure) {
    Stage& stage = show.stage;
    show.shelf.scan(now);
    ControlStatus status;
    status.framesPerSecond = rate.rate;
    status.longestGapMs = stats.longestGapSeconds() * 1000.0;
    status.bpm = stage.tempo.bpm();
    status.beatOn = stage.beatOn;
    status.barPhase = stage.tempo.barPhase(now);
    const double beats = status.barPhase * 4.0;
    status.beatPhase = beats - std::floor(beats);
    status.linkOn = stage.tempo.linkOn();
    status.linkPeers = stage.tempo.peers();
    status.input = show.input.description;
    status.log = show.log.latest();
    status.presets = show.shelf.names();
    status.presetFolder = show.shelf.folder();
    status.preset = show.shelf.current();
    ControlRequests requests;
    show.controlWindow.draw(now, stage.controls, show.session.output(), status, requests);
    if (requests.tap) {
        stage.tempo.tap(now);
        std::printf("ui: tap, tempo %s\n", tempoText(stage.tempo.bpm()).c_str());
    }
    if (requests.bpm) {
        if (stage.tempo.setBpm(*requests.bpm, now)) {
            std::printf("ui: tempo %s\n", tempoText(stage.tempo.bpm()).c_str());
        } else {
            show.log.add("a tempo of 20 to 400 BPM, please");
        }
    }
    if (requests.toggleLink) {
        stage.tempo.setLink(!stage.tempo.linkOn(), now);
        std::printf("ui: link %s\n", stage.tempo.linkOn() ? "on" : "off");
    }
    if (requests.toggleBeat) {
        stage.beatOn = !stage.beatOn;
        std::printf("ui: beat %s\n", stage.beatOn ? "on" : "off");
    }
    std::fflush(stdout);
    if (!requests.loadPreset.empty()) {
        loadPreset(requests.loadPreset, "ui", stage, show.shelf, show.log, show.console);
    }
    if (!requests.savePreset.empty()) {
        Failure saveFailure;
        std::string saved;
        if (show.shelf.save(requests.savePreset, stage.controls, saved, saveFailure)) {
            std::printf("ui: saved preset %s\n", inQuotes(saved).c_str());
            std::fflush(stdout);
        } else {
            show.console.warning("ui: " + saveFailure.message);
            show.log.add(saveFailure.message);
        }
    }
    return !requests.input || switchInput(*requests.input, show, failure);
}

// H's line: the module, the frame rate, the tempo and the preset.
std::string statusText(const Show& show, double framesPerSecond) {
    char line[200];
    char link[40] = "";
    if (show.stage.tempo.linkOn()) {
        std::snprintf(link, sizeof link, " (Link, %zu peers)", show.stage.tempo.peers());
    }
    std::snprintf(line, sizeof line, "%s  %.1f fps  %s%s  beat %s",
                  show.session.module().identity().name.c_str(), framesPerSecond,
                  tempoText(show.stage.tempo.bpm()).c_str(), link, show.stage.beatOn ? "on" : "off");
    return show.shelf.current().empty() ? line : line + ("  preset " + show.shelf.current());
}

bool showFrames(Show& show, Failure& failure) {
    const LiveOptions& options = show.options;
    render::Console& console = show.console;
    Stage& stage = show.stage;
    Shown& shown = show.shown;
    const auto start = ShowClock::now();
    DisplayPacer pacer(show.window.refreshRate());
    FrameStats stats;
    ShowFigures figures(options.figuresEvery, stdout);
    RecentRate rate;
    render::Frame frame;
    std::vector<Control> controls;
    std::string status;
    for (;;) {
        const double now = std::chrono::duration<double>(ShowClock::now() - start).count();
        if (!render::checkNotStopped(shown.frames, "", failure)) {
            return false;
        }
        for (const KeyPress& key : show.window.pollKeys()) {
            handleKey(key, now, stage, console);
        }
        for (const KeyPress& key : show.controlWindow.takeKeys()) {
            handleKey(key, now, stage, console);
        }
        if (stage.quit || show.window.closeRequested() || show.controlWindow.closeRequested()) {
            break;
        }
        if (show.queue.tryTake(controls)) {
            for (const Control& control : controls) {
                applyControl(control, now, stage, show.shelf, show.log, console);
            }
        }
        if (stage.reinstantiate) {
            stage.reinstantiate = false;
            if (!show.session.reinstantiate(failure)) {
                return false;
            }
            std::printf("osc: instance made again\n");
            std::fflush(stdout);
        }
        if (show.input.feed->takeNewest(frame)) {
            if (!show.session.upload(frame.picture, failure)) {
                return false;
            }
            shown.inputFrame = frame.index;
        }
        if (const std::string ending = show.input.feed->takeEnding(); !ending.empty()) {
            console.warning("the input stopped: " + ending + "; showing its last frame");
        }
        // The frame is shown at the next refresh: the beat is the one it will meet there.
        if (const std::string said = stage.tempo.update(1.0 / show.window.refreshRate()); !said.empty()) {
            std::printf("%s\n", said.c_str());
            std::fflush(stdout);
        }
        if (stage.beatOn) {
            show.session.instance().setBeatInfo(static_cast<float>(stage.tempo.bpm()),
                                                static_cast<float>(stage.tempo.barPhase(now)));
        }
        if (!show.session.process(now, failure)) {
            return false;
        }
        stage.controls.endFrame();
        for (const auto& warning : show.session.takeWarnings()) {
            console.warning(warning);
        }
        show.window.compose(show.session.output());
        if (stage.statusShown) {
            status = statusText(show, rate.rate);
            show.statusLine.draw(show.window, status);
        }
        if (show.recording.on) {
            show.recording.capture.start(show.recording.width, show.recording.height, now);
        }
        show.window.present();
        if (show.recording.on) {
            show.recording.collect(false);
        }
        const auto shownAt = ShowClock::now();
        stats.shown(shownAt);
        figures.shown(now, shownAt);
        rate.shown(now);
        ++shown.frames;
        // Between output frames, at its own rate: the output has just been shown.
        if (show.controlWindow.due(now) && !drawControls(now, stats, rate, show, failure)) {
            return false;
        }
        pacer.afterPresent();
        if ((options.maxFrames > 0 && shown.frames >= options.maxFrames) ||
            (options.maxSeconds > 0 && now >= options.maxSeconds)) {
            break;
        }
    }
    if (!options.snapshot.empty() && shown.frames > 0) {
        // The host framebuffer still holds the last shown frame: drawn again, it is read before it
        // is presented, where it is defined.
        show.window.compose(show.session.output());
        if (stage.statusShown) {
            show.statusLine.draw(show.window, status);
        }
        render::Picture picture;
        show.window.readComposed(picture);
        if (!writeSnapshot(options.snapshot, picture, failure)) {
            return false;
        }
        std::printf("wrote %s: %dx%d, the last shown frame, input frame %lld\n",
                    inQuotes(options.snapshot).c_str(), picture.width, picture.height,
                    static_cast<long long>(shown.inputFrame));
    }
    if (!options.savePreset.empty()) {
        const render::Preset preset = render::currentPreset(show.session.module(), show.session.instance());
        if (!render::savePreset(options.savePreset, preset, failure)) {
            return false;
        }
        std::printf("wrote preset %s: %zu values\n", inQuotes(options.savePreset).c_str(),
                    preset.values.size());
    }
    std::printf("%s\n", stats.summary().c_str());
    if (show.controlWindow.isOpen()) {
        const double seconds = std::chrono::duration<double>(ShowClock::now() - start).count();
        std::printf("%s\n", show.controlWindow.summary(seconds).c_str());
    }
    return true;
}

bool show(LiveOptions& options, render::Console& console, Failure& failure) {
    if (!checkShowOutputs(options, failure)) {
        return false;
    }
    LiveInput input;
    if (!input.open(options, failure)) {
        return false;
    }
    const render::ClipInfo clip = input.feed->info();
    const int width = options.outputWidth > 0 ? options.outputWidth : clip.width;
    const int height = options.outputHeight > 0 ? options.outputHeight : clip.height;

    int controlMonitor = -1;
    LiveWindow window;
    if (!startGlfw(failure) ||
        !chooseMonitors(options.controls, options.outputMonitor, controlMonitor, console, failure) ||
        !window.open("qorfx-live", width, height, options.outputMonitor, failure)) {
        return false;
    }
    render::RenderSession session;
    LogTail log;
    const auto logLine = [&console, &log](const std::string& line) {
        console.pluginLine(line);
        log.add(line);
    };
    if (!session.loadInCurrentContext(options.pluginPath, logLine, failure) ||
        !options.parameters.resolve(session.module(), failure) ||
        !session.start(width, height, clip.width, clip.height, render::TextureSize{}, failure) ||
        !options.parameters.applyStart(session.instance(), failure)) {
        return false;
    }
    ControlWindow controlWindow;
    if (options.controls) {
        if (!options.controlLayout.empty()) {
            controlWindow.writeLayoutTo(options.controlLayout);
        }
        if (!controlWindow.open(window, controlMonitor, failure)) {
            return false;
        }
    }
    ControlQueue queue;
    OscListener osc;
    if (options.oscPort >= 0) {
        if (!osc.start(options.oscPort, session.module().parameters(), queue, console, failure)) {
            return false;
        }
        std::printf("listening for OSC on UDP port %d: /qorfx/<parameter> VALUE, /qorfx/press/<button>, "
                    "/qorfx/bpm TEMPO, /qorfx/preset NAME, /qorfx/reinstantiate\n",
                    osc.port());
        std::fflush(stdout);
    }
    Recording recording;
    if (!options.record.empty()) {
        recording.on = true;
        window.framebufferSize(recording.width, recording.height);
        if (!recording.recorder.start(options.record, options.codec, recording.width, recording.height,
                                      recordingRate(window.refreshRate()), options.overwrite, failure)) {
            return false;
        }
    }
    PresetShelf shelf(options.presetFolder, options.parameters.preset());
    LiveControls controls(session.module(), session.instance(), stdout);
    Stage stage(controls);
    AudioBeatFollower audio;
    if (!options.audio.empty()) {
        if (!audio.start(options.audio, failure)) {
            return false;
        }
        stage.tempo.followAudio(&audio);
        std::printf("audio: following the beat of %s\n", inQuotes(options.audio).c_str());
        std::fflush(stdout);
    }
    if (options.link) {
        stage.tempo.setLink(true, 0.0);
        std::printf("link: on\n");
        std::fflush(stdout);
    }
    StatusLine statusLine;
    Shown shown;
    input.feed->start();
    Show run{options, console, input, window, controlWindow, statusLine, session,
             queue,   stage,   shelf, log,    recording,     shown};
    bool ok = showFrames(run, failure);
    audio.stop();
    osc.stop();
    input.feed->stop();
    if (recording.on) {
        // Esc, the end and Ctrl-C alike leave a complete file.
        recording.collect(true);
        Failure recordFailure;
        if (recording.recorder.finish(recordFailure)) {
            std::printf("recorded %s: %lld frames, %lld dropped\n", inQuotes(options.record).c_str(),
                        static_cast<long long>(recording.recorder.written()),
                        static_cast<long long>(recording.recorder.dropped() + recording.capture.dropped()));
        } else if (ok) {
            failure = recordFailure;
            ok = false;
        } else {
            console.error(recordFailure.message);
        }
        recording.capture.release();
    }
    statusLine.release(window);
    controlWindow.close();
    session.close();
    window.close();
    return ok;
}

} // namespace

ExitCode runShow(LiveOptions& options, render::Console& console) {
    Failure failure;
    if (show(options, console, failure)) {
        return ExitCode::Ok;
    }
    console.error(failure.message);
    return failure.code;
}

} // namespace qorfx::live
