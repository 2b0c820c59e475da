// MIDI in the show, on the render thread: each frame the messages waiting in the input's ring are
// taken, the clock's given to the tempo, and the controls' turned into show commands (from
// "midi"), carried out in the one place every command is. A knob's many values in one frame give one
// command with the last (a flood costs no more than a knob turned), knobs and faders take over
// softly (SoftTakeover.h), a note or a CC at 64 and above presses a button or sets a switch (a note
// flips it). Learning: the control window names a parameter, and the next control moved plays it.
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/MidiClock.h"
#include "tools/qorfx-live/MidiInput.h"
#include "tools/qorfx-live/MidiMap.h"
#include "tools/qorfx-live/ShowCommand.h"
#include "tools/qorfx-live/SoftTakeover.h"

#include <map>
#include <string>
#include <vector>

namespace qorfx::live {

class MidiShow {
  public:
    // `mapPath`: where learned mappings are saved (beside the presets); `console` takes the warnings.
    MidiShow(const host::PluginModule& module, std::string mapPath, hosttool::Console& console);

    // --midi-map FILE (read whole or refused) and --midi PORT; either may be empty.
    bool start(const std::string& mapFile, const std::string& port, hosttool::Failure& failure);
    void stop() { input.close(); }

    // The messages that arrived since the last frame.
    void take(MidiClock& clock, const host::PluginInstance& instance, std::vector<ShowCommand>& commands);
    // A frame's messages from elsewhere (the tests' own).
    void take(const std::vector<MidiMessage>& messages, MidiClock& clock, const host::PluginInstance& instance,
              std::vector<ShowCommand>& commands);

    // A parameter: learning for it; -1: learning, waiting for a parameter to be named; -2: not learning.
    void learn(int parameter) { learning = parameter < -1 ? kNotLearning : parameter; }
    bool isLearning() const { return learning != kNotLearning; }
    int learnTarget() const { return learning; }
    bool forget(int parameter, hosttool::Failure& failure);
    bool choosePort(const std::string& port, hosttool::Failure& failure);
    void refreshPorts();

    const MidiMap& map() const { return mappings; }
    const std::string& port() const { return input.port(); }
    const std::vector<std::string>& ports() const { return known; }

  private:
    static constexpr int kNotLearning = -2;
    struct Control {
        MidiControl control;
        int value = 0; // the CC's value or the note's velocity (0: note off)
    };
    void handle(const MidiMessage& message, MidiClock& clock, const host::PluginInstance& instance,
                std::vector<ShowCommand>& commands);
    // One Set a parameter for the frame, with the last value.
    void finishFrame(std::vector<ShowCommand>& commands);
    void control(const Control& c, const host::PluginInstance& instance, std::vector<ShowCommand>& commands);
    void learnFrom(const MidiControl& control);
    // The parameter's value now, with what this frame already set, as 0..1 of its range.
    double position(int parameter, const host::PluginInstance& instance) const;

    const host::PluginModule& module;
    std::string mapPath;
    hosttool::Console& console;
    MidiInput input;
    MidiMap mappings;
    std::map<int, SoftTakeover> takeovers; // by parameter
    std::map<int, float> pending;          // the values set this frame, by parameter
    std::map<int, bool> held;       // whether each button or switch is held down
    std::vector<std::string> known;
    int learning = kNotLearning;
    bool droppedSaid = false;
};

} // namespace qorfx::live
