#include "tools/qorfx-live/ShowCommands.h"

#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/qorfx-live/Recorder.h"

#include <cstdio>

namespace qorfx::live {

using hosttool::ExitCode;
using hosttool::fail;
using hosttool::Failure;
using hosttool::inQuotes;
using Kind = ShowCommand::Kind;

namespace {

void say(Source source, const std::string& text) {
    std::printf("%s: %s\n", sourceWord(source), text.c_str());
    std::fflush(stdout);
}

// A command that changes nothing: on the console with what follows, and the reason in the log.
void refuse(Source source, const std::string& reason, const std::string& after, CommandTarget& target) {
    target.console.warning(std::string(sourceWord(source)) + ": " + reason + after);
    target.log.add(reason);
}

void applyToParameters(const ShowCommand& command, Stage& stage, hosttool::Console& console) {
    LiveControls& controls = stage.controls;
    const char* source = sourceWord(command.source);
    const int direction = command.value < 0 ? -1 : 1;
    switch (command.kind) {
    case Kind::Select:
        controls.select(direction);
        break;
    case Kind::Step:
    case Kind::FineStep:
        controls.change(direction, command.kind == Kind::FineStep, source);
        break;
    case Kind::StepElement:
        controls.stepElement(direction, source);
        break;
    case Kind::Set:
        controls.set(command.parameter, static_cast<float>(command.value), source);
        break;
    case Kind::Press:
        controls.press(command.parameter, source);
        break;
    case Kind::Hold:
        controls.hold(command.parameter, command.value >= 0.5, source);
        break;
    case Kind::PressFirstButton:
        if (!controls.pressFirstEvent(source) && !stage.noButtonSaid) {
            console.warning("the plug-in has no button for Space to press");
            stage.noButtonSaid = true;
        }
        break;
    default:
        break;
    }
}

void applyToTempo(const ShowCommand& command, double now, CommandTarget& target) {
    Stage& stage = target.stage;
    switch (command.kind) {
    case Kind::Tap:
        stage.tempo.tap(now);
        say(command.source, "tap, tempo " + tempoText(stage.tempo.bpm()));
        break;
    case Kind::Bpm:
        if (stage.tempo.setBpm(command.value, now)) {
            say(command.source, "tempo " + tempoText(stage.tempo.bpm()));
        } else {
            refuse(command.source, "tempo " + std::to_string(command.value) + " is outside 20 to 400 BPM",
                   " (ignored)", target);
        }
        break;
    case Kind::ToggleBeat:
        stage.beatOn = !stage.beatOn;
        say(command.source, stage.beatOn ? "beat on" : "beat off");
        break;
    case Kind::ToggleLink:
        stage.tempo.setLink(!stage.tempo.linkOn(), now);
        say(command.source, stage.tempo.linkOn() ? "link on" : "link off");
        break;
    default:
        break;
    }
}

void applyToPresets(const ShowCommand& command, CommandTarget& target) {
    Failure failure;
    if (command.kind == Kind::LoadPreset) {
        if (!target.shelf.load(command.name, sourceWord(command.source), target.stage.controls, failure)) {
            refuse(command.source, failure.message, " (nothing changed)", target);
        }
        return;
    }
    std::string saved;
    if (target.shelf.save(command.name, target.stage.controls, saved, failure)) {
        say(command.source, "saved preset " + inQuotes(saved));
    } else {
        refuse(command.source, failure.message, "", target);
    }
}

void applyToMidi(const ShowCommand& command, CommandTarget& target) {
    MidiShow& midi = target.midi;
    const auto nameOf = [&](int parameter) {
        return target.session.module().parameters()[static_cast<size_t>(parameter)].name;
    };
    Failure failure;
    switch (command.kind) {
    case Kind::MidiLearn:
        midi.learn(command.parameter >= 0 ? command.parameter : command.value > 0.0 ? -1 : -2);
        say(command.source, command.parameter >= 0 ? "midi learn " + nameOf(command.parameter) + ": move a knob or hit a pad"
                            : command.value > 0.0  ? std::string("midi learn: click a control")
                                                   : std::string("midi learn off"));
        break;
    case Kind::MidiForget:
        if (midi.forget(command.parameter, failure)) {
            say(command.source, "midi forgot " + nameOf(command.parameter));
        } else {
            refuse(command.source, failure.message, "", target);
        }
        break;
    case Kind::MidiPort:
        if (!midi.choosePort(command.name, failure)) {
            refuse(command.source, failure.message, " (no MIDI port open)", target);
        }
        break;
    case Kind::MidiPorts:
        midi.refreshPorts();
        break;
    default:
        break;
    }
}

// The new input opens first: one that fails leaves the old one playing.
bool switchInput(const ShowCommand& command, CommandTarget& target, Failure& failure) {
    LiveOptions options = target.options;
    options.input = command.kind == Kind::PlayFile ? command.name : std::string();
    options.camera = command.kind == Kind::PlayCamera ? command.name : std::string();
    Failure openFailure;
    if (!target.input.open(options, openFailure)) {
        refuse(command.source, openFailure.message, " (the input stays " + target.input.description + ")",
               target);
        return true;
    }
    const hosttool::ClipInfo& clip = target.input.feed->info();
    if (!target.session.changeInput(clip.width, clip.height, failure)) {
        return false;
    }
    target.input.feed->start();
    say(command.source, "input " + target.input.description);
    return true;
}

} // namespace

std::string tempoText(double bpm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f BPM", bpm);
    return text;
}

bool applyCommand(const ShowCommand& command, double now, CommandTarget& target, Failure& failure) {
    switch (command.kind) {
    case Kind::Select:
    case Kind::Step:
    case Kind::FineStep:
    case Kind::StepElement:
    case Kind::Set:
    case Kind::Press:
    case Kind::Hold:
    case Kind::PressFirstButton:
        applyToParameters(command, target.stage, target.console);
        return true;
    case Kind::Tap:
    case Kind::Bpm:
    case Kind::ToggleBeat:
    case Kind::ToggleLink:
        applyToTempo(command, now, target);
        return true;
    case Kind::ToggleStatus:
        target.stage.statusShown = !target.stage.statusShown;
        return true;
    case Kind::Quit:
        target.stage.quit = true;
        return true;
    case Kind::LoadPreset:
    case Kind::SavePreset:
        applyToPresets(command, target);
        return true;
    case Kind::PlayClip:
    case Kind::PlayFile:
    case Kind::PlayCamera:
        return switchInput(command, target, failure);
    case Kind::MidiLearn:
    case Kind::MidiForget:
    case Kind::MidiPort:
    case Kind::MidiPorts:
        applyToMidi(command, target);
        return true;
    case Kind::Reinstantiate:
        if (!target.session.reinstantiate(failure)) {
            return false;
        }
        say(command.source, "instance made again");
        return true;
    }
    return true;
}
bool checkShowOutputs(const LiveOptions& options, Failure& failure) {
    if (!options.snapshot.empty()) {
        if (!hosttool::isPngName(options.snapshot)) {
            return hosttool::notOnePng("--snapshot", options.snapshot, "snapshot", failure);
        }
        if (options.maxFrames == 0 && options.maxSeconds <= 0) {
            return fail(failure, ExitCode::Usage,
                        "--snapshot needs --frames or --seconds to say which frame is last");
        }
        if (!hosttool::checkOutputPath(options.snapshot, options.overwrite, failure)) {
            return false;
        }
    }
    if (!options.savePreset.empty() &&
        !hosttool::checkOutputPath(options.savePreset, options.overwrite, failure)) {
        return false;
    }
    if (!options.record.empty()) {
        if (!Recorder::check(options.record, options.codec, options.overwrite, failure)) {
            return false;
        }
        if (!options.snapshot.empty() && hosttool::sameFile(options.record, options.snapshot)) {
            return fail(failure, ExitCode::Usage,
                        "--record " + inQuotes(options.record) + " and --snapshot name the same file");
        }
    } else if (!options.codec.empty()) {
        return fail(failure, ExitCode::Usage, "--codec is the codec of --record: give --record FILE too");
    }
    return true;
}

} // namespace qorfx::live
