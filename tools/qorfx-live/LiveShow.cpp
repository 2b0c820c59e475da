#include "tools/qorfx-live/LiveShow.h"

#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/PngFile.h"
#include "tools/host-tool/session/RenderSession.h"
#include "tools/host-tool/session/StopSignal.h"
#include "tools/qorfx-live/CommandQueue.h"
#include "tools/qorfx-live/ControlWindow.h"
#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/FramePacing.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveInput.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/LogTail.h"
#include "tools/qorfx-live/MidiShow.h"
#include "tools/qorfx-live/OscListener.h"
#include "tools/qorfx-live/PresetShelf.h"
#include "tools/qorfx-live/ShowCommands.h"
#include "tools/qorfx-live/ShowFigures.h"
#include "tools/qorfx-live/ShowRecording.h"
#include "tools/qorfx-live/ShowTempo.h"
#include "tools/qorfx-live/StatusLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qorfx::live {

using hosttool::ExitCode;
using hosttool::fail;
using hosttool::Failure;
using hosttool::inQuotes;

namespace {

bool writeSnapshot(const std::string& path, const hosttool::Picture& picture, Failure& failure) {
    hosttool::OutputFile file;
    file.prepare(path);
    return hosttool::writePngFile(picture, file.temporaryPath(), path, failure) && file.commit(failure);
}

struct Shown {
    int64_t frames = 0;
    int64_t inputFrame = 0;
};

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
    hosttool::Console& console;
    LiveInput& input;
    LiveWindow& window;
    ControlWindow& controlWindow;
    StatusLine& statusLine;
    hosttool::RenderSession& session;
    CommandQueue& queue;
    Stage& stage;
    PresetShelf& shelf;
    LogTail& log;
    ShowRecording& recording;
    Shown& shown;
    MidiShow& midi;
    CommandTarget target{stage, shelf, log, console, options, input, session, midi};
    std::vector<ShowCommand> commands = {}; // reused each frame, keeping its room
};

bool applyAll(const std::vector<ShowCommand>& commands, double now, Show& show, Failure& failure) {
    for (const ShowCommand& command : commands) {
        if (!applyCommand(command, now, show.target, failure)) {
            return false;
        }
    }
    return true;
}

// The keys of both windows, then what arrived over OSC, then over MIDI.
bool takeCommands(double now, Show& show, Failure& failure) {
    show.commands.clear();
    for (const KeyPress& key : show.window.pollKeys()) {
        show.commands.push_back(commandForKey(key));
    }
    for (const KeyPress& key : show.controlWindow.takeKeys()) {
        show.commands.push_back(commandForKey(key));
    }
    if (!applyAll(show.commands, now, show, failure)) {
        return false;
    }
    if (show.stage.quit || show.window.closeRequested() || show.controlWindow.closeRequested()) {
        return true;
    }
    if (show.queue.tryTake(show.commands) && !applyAll(show.commands, now, show, failure)) {
        return false;
    }
    show.commands.clear();
    show.midi.take(show.stage.tempo.midiClock(), show.session.instance(), show.commands);
    return applyAll(show.commands, now, show, failure);
}

ControlStatus controlStatus(double now, const FrameStats& stats, const RecentRate& rate, const Show& show) {
    const Stage& stage = show.stage;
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
    status.tempoLeader = leaderName(stage.tempo.leader());
    const MidiShow& midi = show.midi;
    status.midiPort = midi.port();
    status.midiPorts = midi.ports();
    status.midiLearning = midi.isLearning();
    status.midiLearnTarget = midi.learnTarget();
    for (const MidiMapping& mapping : midi.map().mappings()) {
        status.midiMappings.push_back({mapping.parameter, describe(mapping.control)});
    }
    status.input = show.input.description;
    status.log = show.log.latest();
    status.presets = show.shelf.names();
    status.presetFolder = show.shelf.folder();
    status.preset = show.shelf.current();
    return status;
}

// A redraw of the control window, then what the performer did in it.
bool drawControls(double now, const FrameStats& stats, const RecentRate& rate, Show& show, Failure& failure) {
    show.shelf.scan(now);
    show.commands.clear();
    show.controlWindow.draw(now, show.stage.controls, show.session.output(),
                            controlStatus(now, stats, rate, show), show.commands);
    return applyAll(show.commands, now, show, failure);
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

// The newest input frame, if one came, into the plug-in's input texture.
bool takeInput(Show& show, hosttool::Frame& frame, Failure& failure) {
    if (show.input.feed->takeNewest(frame)) {
        if (!show.session.upload(frame.picture, failure)) {
            return false;
        }
        show.shown.inputFrame = frame.index;
    }
    if (const std::string ending = show.input.feed->takeEnding(); !ending.empty()) {
        show.console.warning("the input stopped: " + ending + "; showing its last frame");
    }
    return true;
}

// The frame is shown at the next refresh: the beat is the one it will meet there.
void sendBeat(double now, Show& show) {
    Stage& stage = show.stage;
    if (const std::string said = stage.tempo.update(1.0 / show.window.refreshRate()); !said.empty()) {
        std::printf("%s\n", said.c_str());
        std::fflush(stdout);
    }
    if (stage.beatOn) {
        show.session.instance().setBeatInfo(static_cast<float>(stage.tempo.bpm()),
                                            static_cast<float>(stage.tempo.barPhase(now)));
    }
}

// The plug-in's frame into the window, with the status line, and recorded as shown.
bool processAndPresent(double now, double framesPerSecond, Show& show, std::string& status,
                       Failure& failure) {
    if (!show.session.process(now, failure)) {
        return false;
    }
    show.stage.controls.endFrame();
    for (const auto& warning : show.session.takeWarnings()) {
        show.console.warning(warning);
    }
    show.window.compose(show.session.output());
    if (show.stage.statusShown) {
        status = statusText(show, framesPerSecond);
        show.statusLine.draw(show.window, status);
    }
    if (show.recording.on) {
        show.recording.capture.start(show.recording.width, show.recording.height, now);
    }
    show.window.present();
    if (show.recording.on) {
        show.recording.collect(false);
    }
    return true;
}

bool lastFrameShown(double now, const Show& show) {
    const LiveOptions& options = show.options;
    return (options.maxFrames > 0 && show.shown.frames >= options.maxFrames) ||
           (options.maxSeconds > 0 && now >= options.maxSeconds);
}

// --snapshot and --save-preset once the show has ended.
bool writeEndings(Show& show, const std::string& status, Failure& failure) {
    const LiveOptions& options = show.options;
    if (!options.snapshot.empty() && show.shown.frames > 0) {
        // The host framebuffer still holds the last shown frame: drawn again, it is read before it
        // is presented, where it is defined.
        show.window.compose(show.session.output());
        if (show.stage.statusShown) {
            show.statusLine.draw(show.window, status);
        }
        hosttool::Picture picture;
        show.window.readComposed(picture);
        if (!writeSnapshot(options.snapshot, picture, failure)) {
            return false;
        }
        std::printf("wrote %s: %dx%d, the last shown frame, input frame %lld\n",
                    inQuotes(options.snapshot).c_str(), picture.width, picture.height,
                    static_cast<long long>(show.shown.inputFrame));
    }
    if (!options.savePreset.empty()) {
        const hosttool::Preset preset =
            hosttool::currentPreset(show.session.module(), show.session.instance());
        if (!hosttool::savePreset(options.savePreset, preset, failure)) {
            return false;
        }
        std::printf("wrote preset %s: %zu values\n", inQuotes(options.savePreset).c_str(),
                    preset.values.size());
    }
    return true;
}

bool showFrames(Show& show, Failure& failure) {
    const auto start = ShowClock::now();
    DisplayPacer pacer(show.window.refreshRate());
    FrameStats stats;
    ShowFigures figures(show.options.figuresEvery, stdout);
    RecentRate rate;
    hosttool::Frame frame;
    std::string status;
    for (;;) {
        const double now = std::chrono::duration<double>(ShowClock::now() - start).count();
        if (!hosttool::checkNotStopped(show.shown.frames, "", failure) || !takeCommands(now, show, failure)) {
            return false;
        }
        if (show.stage.quit || show.window.closeRequested() || show.controlWindow.closeRequested()) {
            break;
        }
        if (!takeInput(show, frame, failure)) {
            return false;
        }
        sendBeat(now, show);
        if (!processAndPresent(now, rate.rate, show, status, failure)) {
            return false;
        }
        const auto shownAt = ShowClock::now();
        stats.shown(shownAt);
        figures.shown(now, shownAt);
        rate.shown(now);
        ++show.shown.frames;
        // Between output frames, at its own rate: the output has just been shown.
        if (show.controlWindow.due(now) && !drawControls(now, stats, rate, show, failure)) {
            return false;
        }
        pacer.afterPresent();
        if (lastFrameShown(now, show)) {
            break;
        }
    }
    if (!writeEndings(show, status, failure)) {
        return false;
    }
    std::printf("%s\n", stats.summary().c_str());
    if (show.controlWindow.isOpen()) {
        const double seconds = std::chrono::duration<double>(ShowClock::now() - start).count();
        std::printf("%s\n", show.controlWindow.summary(seconds).c_str());
    }
    return true;
}

// The output window on its monitor, and the control window's monitor.
bool openOutput(LiveOptions& options, int width, int height, LiveWindow& window, int& controlMonitor,
                hosttool::Console& console, Failure& failure) {
    return startGlfw(failure) &&
           chooseMonitors(options.controls, options.outputMonitor, controlMonitor, console, failure) &&
           window.open("qorfx-live", width, height, options.outputMonitor, failure);
}

// The plug-in in the window's context, its log lines on the console and in the control window.
bool startPlugin(LiveOptions& options, int width, int height, const hosttool::ClipInfo& clip,
                 hosttool::RenderSession& session, LogTail& log, hosttool::Console& console,
                 Failure& failure) {
    const auto logLine = [&console, &log](const std::string& line) {
        console.pluginLine(line);
        log.add(line);
    };
    return session.loadInCurrentContext(options.pluginPath, logLine, failure) &&
           options.parameters.resolve(session.module(), failure) &&
           session.start(width, height, clip.width, clip.height, hosttool::TextureSize{}, failure) &&
           options.parameters.applyStart(session.instance(), failure);
}

bool openControlWindow(const LiveOptions& options, const LiveWindow& window, int controlMonitor,
                       ControlWindow& controlWindow, Failure& failure) {
    if (!options.controlLayout.empty()) {
        controlWindow.writeLayoutTo(options.controlLayout);
    }
    return controlWindow.open(window, controlMonitor, failure);
}

bool startOsc(const LiveOptions& options, const hosttool::RenderSession& session, CommandQueue& queue,
              OscListener& osc, hosttool::Console& console, Failure& failure) {
    if (!osc.start(options.oscPort, session.module().parameters(), queue, console, failure)) {
        return false;
    }
    std::printf("listening for OSC on UDP port %d: /qorfx/<parameter> VALUE, /qorfx/press/<button>, "
                "/qorfx/bpm TEMPO, /qorfx/preset NAME, /qorfx/reinstantiate\n",
                osc.port());
    std::fflush(stdout);
    return true;
}

// --audio and --link.
bool startTempo(const LiveOptions& options, AudioBeatFollower& audio, Stage& stage, Failure& failure) {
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
    return true;
}

bool show(LiveOptions& options, hosttool::Console& console, Failure& failure) {
    if (!checkShowOutputs(options, failure)) {
        return false;
    }
    LiveInput input;
    if (!input.open(options, failure)) {
        return false;
    }
    const hosttool::ClipInfo clip = input.feed->info();
    const int width = options.outputWidth > 0 ? options.outputWidth : clip.width;
    const int height = options.outputHeight > 0 ? options.outputHeight : clip.height;
    int controlMonitor = -1;
    LiveWindow window;
    if (!openOutput(options, width, height, window, controlMonitor, console, failure)) {
        return false;
    }
    hosttool::RenderSession session;
    LogTail log;
    if (!startPlugin(options, width, height, clip, session, log, console, failure)) {
        return false;
    }
    ControlWindow controlWindow;
    if (options.controls && !openControlWindow(options, window, controlMonitor, controlWindow, failure)) {
        return false;
    }
    CommandQueue queue;
    OscListener osc;
    if (options.oscPort >= 0 && !startOsc(options, session, queue, osc, console, failure)) {
        return false;
    }
    ShowRecording recording;
    if (!options.record.empty() && !recording.start(options, window, failure)) {
        return false;
    }
    PresetShelf shelf(options.presetFolder, options.parameters.preset());
    LiveControls controls(session.module(), session.instance(), stdout);
    Stage stage(controls);
    AudioBeatFollower audio;
    if (!startTempo(options, audio, stage, failure)) {
        return false;
    }
    MidiShow midi(session.module(), shelf.midiMapPath(), console);
    if (!midi.start(options.midiMap, options.midi, failure)) {
        return false;
    }
    if (options.controls) {
        midi.refreshPorts();
    }
    StatusLine statusLine;
    Shown shown;
    input.feed->start();
    Show run{options, console, input, window, controlWindow, statusLine, session, queue,
             stage,   shelf,   log,   recording, shown, midi};
    bool ok = showFrames(run, failure);
    midi.stop();
    audio.stop();
    osc.stop();
    input.feed->stop();
    if (recording.on) {
        ok = recording.finish(options, ok, console, failure);
    }
    statusLine.release(window);
    controlWindow.close();
    session.close();
    window.close();
    return ok;
}

} // namespace

ExitCode runShow(LiveOptions& options, hosttool::Console& console) {
    Failure failure;
    if (show(options, console, failure)) {
        return ExitCode::Ok;
    }
    console.error(failure.message);
    return failure.code;
}

} // namespace qorfx::live
