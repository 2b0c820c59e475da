// A show command: what a key, a click in the control window, an OSC or a MIDI message turns into, so that
// each is carried out in one place (applyCommand, ShowCommands.h) and said in one way. A new way of
// sending commands only has to make these.
#pragma once

#include "tools/qorfx-live/LiveWindow.h"

#include <string>
#include <utility>

namespace qorfx::live {

// Who sent a command; its word starts every line the command prints.
enum class Source { Key, Ui, Osc, Midi };
const char* sourceWord(Source source);

struct ShowCommand {
    enum class Kind {
        Select,           // value +1: the next parameter that takes a number, -1: the previous
        Step,             // the selected parameter up (value +1) or down (-1)
        FineStep,         // the same by a fine step
        StepElement,      // the selected option's next (+1) or previous (-1) element
        Set,              // parameter to value, as a host sends it
        Press,            // parameter pressed for one frame
        Hold,             // parameter held down (value 1) or let go (0)
        PressFirstButton, // the plug-in's first button
        Tap,
        Bpm, // value: the tempo
        ToggleBeat,
        ToggleLink,
        ToggleStatus, // the status line in the output window
        Quit,
        LoadPreset, // name: in the preset folder
        SavePreset, // name: in the preset folder
        PlayClip,   // the built-in clip
        PlayFile,   // name: the file's path
        PlayCamera, // name: the device
        Reinstantiate,
        MidiLearn,  // parameter: the next MIDI control moved plays it; none: value 1 waits for one to
                    // be named, 0 calls learning off
        MidiForget, // parameter: its MIDI control plays it no more
        MidiPort,   // name: the MIDI port to listen on
        MidiPorts,  // the MIDI ports listed again
    };
    Kind kind = Kind::Quit;
    int parameter = -1;
    double value = 0.0;
    std::string name;
    Source source = Source::Key;
};

inline ShowCommand makeCommand(ShowCommand::Kind kind, Source source, int parameter = -1, double value = 0.0,
                               std::string name = {}) {
    return {kind, parameter, value, std::move(name), source};
}

// What a key does, in either window.
ShowCommand commandForKey(const KeyPress& key);

} // namespace qorfx::live
