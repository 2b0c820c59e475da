#include "tools/qorfx-live/LiveShow.h"

#include "tools/host-tool/MediaFiles.h"
#include "tools/host-tool/OutputFile.h"
#include "tools/host-tool/PngFile.h"
#include "tools/host-tool/RenderSession.h"
#include "tools/qorfx-live/ControlQueue.h"
#include "tools/qorfx-live/FrameCapture.h"
#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/FramePacing.h"
#include "tools/qorfx-live/InputOpener.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/OscListener.h"
#include "tools/qorfx-live/PanelLayer.h"
#include "tools/qorfx-live/Recorder.h"
#include "tools/qorfx-live/TapTempo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace qorfx::live {

using render::ExitCode;
using render::fail;
using render::Failure;
using render::inQuotes;

namespace {

std::atomic<int> stopSignal{0};

// Everything a frame of the show touches besides the plug-in session.
struct Stage {
    explicit Stage(LiveControls& parameters) : controls(parameters) {}
    LiveControls& controls;
    TapTempo tempo;
    bool beatOn = true;
    bool panelShown = false;
    bool quit = false;
    bool noButtonSaid = false;
};

std::string tempoText(double bpm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f BPM", bpm);
    return text;
}

void handleKey(const KeyPress& key, double now, Stage& stage, render::Console& console) {
    switch (key.key) {
    case Key::Tab:
        stage.controls.select(key.shift ? -1 : 1);
        break;
    case Key::Up:
        stage.controls.change(1, key.shift);
        break;
    case Key::Down:
        stage.controls.change(-1, key.shift);
        break;
    case Key::Left:
        stage.controls.stepElement(-1);
        break;
    case Key::Right:
        stage.controls.stepElement(1);
        break;
    case Key::Space:
        if (!stage.controls.pressFirstEvent("key") && !stage.noButtonSaid) {
            console.warning("the plug-in has no button for Space to press");
            stage.noButtonSaid = true;
        }
        break;
    case Key::T:
        stage.tempo.tap(now);
        std::printf("key: tap, tempo %s\n", tempoText(stage.tempo.bpm()).c_str());
        break;
    case Key::B:
        stage.beatOn = !stage.beatOn;
        std::printf("key: beat %s\n", stage.beatOn ? "on" : "off");
        break;
    case Key::H:
        stage.panelShown = !stage.panelShown;
        break;
    case Key::Escape:
        stage.quit = true;
        break;
    }
    std::fflush(stdout);
}

void applyControl(const Control& control, double now, Stage& stage, render::Console& console) {
    switch (control.kind) {
    case Control::Kind::Set:
        stage.controls.set(control.index, static_cast<float>(control.value), "osc");
        break;
    case Control::Kind::Press:
        stage.controls.press(control.index, "osc");
        break;
    case Control::Kind::Bpm:
        if (stage.tempo.setBpm(control.value, now)) {
            std::printf("osc: tempo %s\n", tempoText(stage.tempo.bpm()).c_str());
            std::fflush(stdout);
        } else {
            console.warning("osc: tempo " + std::to_string(control.value) +
                            " is outside 20 to 400 BPM (ignored)");
        }
        break;
    }
}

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

bool showFrames(const LiveOptions& options, render::Console& console, FrameFeed& feed, LiveWindow& window,
                render::RenderSession& session, ControlQueue& queue, Stage& stage, PanelLayer& panel,
                Recording& recording, Shown& shown, Failure& failure) {
    const std::string title = session.module().identity().name;
    const auto start = ShowClock::now();
    DisplayPacer pacer(window.refreshRate());
    FrameStats stats;
    render::Frame frame;
    std::vector<Control> controls;
    BlitSource panelSource;
    bool panelOnLastFrame = false;
    for (;;) {
        const double now = std::chrono::duration<double>(ShowClock::now() - start).count();
        if (const int signal = stopSignal) {
            return fail(failure, signal == SIGTERM ? ExitCode::Terminated : ExitCode::Interrupted,
                        std::string(signal == SIGTERM ? "terminated" : "interrupted") + " after " +
                            std::to_string(shown.frames) + " frames");
        }
        for (const KeyPress& key : window.pollKeys()) {
            handleKey(key, now, stage, console);
        }
        if (stage.quit || window.closeRequested()) {
            break;
        }
        if (queue.tryTake(controls)) {
            for (const Control& control : controls) {
                applyControl(control, now, stage, console);
            }
        }
        if (feed.takeNewest(frame)) {
            if (!session.upload(frame.picture, failure)) {
                return false;
            }
            shown.inputFrame = frame.index;
        }
        if (const std::string ending = feed.takeEnding(); !ending.empty()) {
            console.warning("the input stopped: " + ending + "; showing its last frame");
        }
        if (stage.beatOn) {
            session.instance().setBeatInfo(static_cast<float>(stage.tempo.bpm()),
                                           static_cast<float>(stage.tempo.barPhase(now)));
        }
        if (!session.process(now, failure)) {
            return false;
        }
        stage.controls.endFrame();
        for (const auto& warning : session.takeWarnings()) {
            console.warning(warning);
        }
        panelOnLastFrame =
            stage.panelShown &&
            panel.update(stage.controls.panelLines(title + "  " + tempoText(stage.tempo.bpm()) + "  BEAT " +
                                                   (stage.beatOn ? "ON" : "OFF")));
        panelSource = panel.source();
        window.compose(session.output(), panelOnLastFrame ? &panelSource : nullptr);
        if (recording.on) {
            recording.capture.start(recording.width, recording.height, now);
        }
        window.present();
        if (recording.on) {
            recording.collect(false);
        }
        stats.shown(ShowClock::now());
        pacer.afterPresent();
        ++shown.frames;
        if ((options.maxFrames > 0 && shown.frames >= options.maxFrames) ||
            (options.maxSeconds > 0 && now >= options.maxSeconds)) {
            break;
        }
    }
    if (!options.snapshot.empty() && shown.frames > 0) {
        // The host framebuffer and the panel still hold the last shown frame: drawn again, it is read
        // before it is presented, where it is defined.
        window.compose(session.output(), panelOnLastFrame ? &panelSource : nullptr);
        render::Picture picture;
        window.readComposed(picture);
        if (!writeSnapshot(options.snapshot, picture, failure)) {
            return false;
        }
        std::printf("wrote %s: %dx%d, the last shown frame, input frame %lld\n",
                    inQuotes(options.snapshot).c_str(), picture.width, picture.height,
                    static_cast<long long>(shown.inputFrame));
    }
    std::printf("%s\n", stats.summary().c_str());
    return true;
}

bool show(LiveOptions& options, render::Console& console, Failure& failure) {
    if (!options.snapshot.empty()) {
        if (!render::isPngName(options.snapshot)) {
            return fail(failure, ExitCode::Usage,
                        "--snapshot " + inQuotes(options.snapshot) +
                            ": a snapshot is one PNG file (end it in .png)");
        }
        if (options.maxFrames == 0 && options.maxSeconds <= 0) {
            return fail(failure, ExitCode::Usage,
                        "--snapshot needs --frames or --seconds to say which frame is last");
        }
        if (!render::checkOutputPath(options.snapshot, options.overwrite, failure)) {
            return false;
        }
    }
    if (!options.record.empty()) {
        if (!Recorder::check(options.record, options.codec, options.overwrite, failure)) {
            return false;
        }
        if (!options.snapshot.empty() && render::sameFile(options.record, options.snapshot)) {
            return fail(failure, ExitCode::Usage,
                        "--record " + inQuotes(options.record) + " and --snapshot name the same file");
        }
    } else if (!options.codec.empty()) {
        return fail(failure, ExitCode::Usage, "--codec is the codec of --record: give --record FILE too");
    }
    FrameFeed feed;
    FrameFeed::Mode mode = FrameFeed::Mode::Loop;
    if (!feed.open(inputOpener(options, feed.stopRequested(), mode), mode, failure)) {
        return false;
    }
    const render::ClipInfo clip = feed.info();
    const int width = options.outputWidth > 0 ? options.outputWidth : clip.width;
    const int height = options.outputHeight > 0 ? options.outputHeight : clip.height;

    LiveWindow window;
    if (!window.open("qorfx-live", width, height, options.fullscreen, failure)) {
        return false;
    }
    render::RenderSession session;
    const auto logLine = [&console](const std::string& line) { console.pluginLine(line); };
    if (!session.loadInCurrentContext(options.pluginPath, logLine, failure) ||
        !options.parameters.resolve(session.module(), failure) ||
        !session.start(width, height, clip.width, clip.height, render::TextureSize{}, failure) ||
        !options.parameters.applyStart(session.instance(), failure)) {
        return false;
    }
    ControlQueue queue;
    OscListener osc;
    if (options.oscPort >= 0) {
        if (!osc.start(options.oscPort, session.module().parameters(), queue, console, failure)) {
            return false;
        }
        std::printf("listening for OSC on UDP port %d: /qorfx/<parameter> VALUE, /qorfx/press/<button>, "
                    "/qorfx/bpm TEMPO\n",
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
    LiveControls controls(session.module(), session.instance(), stdout);
    Stage stage(controls);
    PanelLayer panel;
    Shown shown;
    feed.start();
    bool ok =
        showFrames(options, console, feed, window, session, queue, stage, panel, recording, shown, failure);
    osc.stop();
    feed.stop();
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
    panel.release();
    session.close();
    window.close();
    return ok;
}

} // namespace

void requestStop(int signal) {
    stopSignal = signal;
}

ExitCode runShow(LiveOptions& options, render::Console& console) {
    Failure failure;
    if (show(options, console, failure)) {
        return ExitCode::Ok;
    }
    console.error(failure.message);
    return failure.code;
}

} // namespace qorfx::live
