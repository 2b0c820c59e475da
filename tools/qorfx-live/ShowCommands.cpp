#include "tools/qorfx-live/ShowCommands.h"

#include "tools/host-tool/MediaFiles.h"
#include "tools/host-tool/OutputFile.h"
#include "tools/qorfx-live/Recorder.h"

#include <cstdio>

namespace qorfx::live {

using render::ExitCode;
using render::fail;
using render::Failure;
using render::inQuotes;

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
        stage.statusShown = !stage.statusShown;
        break;
    case Key::Escape:
        stage.quit = true;
        break;
    }
    std::fflush(stdout);
}

void loadPreset(const std::string& name, const char* source, Stage& stage, PresetShelf& shelf, LogTail& log,
                render::Console& console) {
    Failure failure;
    if (!shelf.load(name, source, stage.controls, failure)) {
        console.warning(std::string(source) + ": " + failure.message + " (nothing changed)");
        log.add(failure.message);
    }
}

void applyControl(const Control& control, double now, Stage& stage, PresetShelf& shelf, LogTail& log,
                  render::Console& console) {
    switch (control.kind) {
    case Control::Kind::Preset:
        loadPreset(control.name, "osc", stage, shelf, log, console);
        break;
    case Control::Kind::Set:
        stage.controls.set(control.index, static_cast<float>(control.value), "osc");
        break;
    case Control::Kind::Press:
        stage.controls.press(control.index, "osc");
        break;
    case Control::Kind::Reinstantiate:
        stage.reinstantiate = true;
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

bool checkShowOutputs(const LiveOptions& options, Failure& failure) {
    if (!options.snapshot.empty()) {
        if (!render::isPngName(options.snapshot)) {
            return render::notOnePng("--snapshot", options.snapshot, "snapshot", failure);
        }
        if (options.maxFrames == 0 && options.maxSeconds <= 0) {
            return fail(failure, ExitCode::Usage,
                        "--snapshot needs --frames or --seconds to say which frame is last");
        }
        if (!render::checkOutputPath(options.snapshot, options.overwrite, failure)) {
            return false;
        }
    }
    if (!options.savePreset.empty() &&
        !render::checkOutputPath(options.savePreset, options.overwrite, failure)) {
        return false;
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
    return true;
}

} // namespace qorfx::live
