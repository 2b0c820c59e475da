// Which MIDI control plays which parameter: a controller (CC) or a note on a channel, at most one
// control for each parameter and one parameter for each control. Saved as JSON naming the module and
// each parameter by its host name:
//   {"module": "QrDm", "controls": [{"parameter": "Mix", "channel": 1, "cc": 7},
//                                   {"parameter": "Keyframe Now", "channel": 10, "note": 36}]}
// A file read whole or not at all: an unknown parameter, a channel outside 1..16, a number outside
// 0..127 or two mappings for one control or one parameter refuse it with the reason.
#pragma once

#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Failure.h"

#include <string>
#include <vector>

namespace qorfx::live {

struct MidiControl {
    bool note = false; // else a controller (CC)
    int channel = 0;   // 0..15 (1..16 as written)
    int number = 0;    // 0..127
    bool operator==(const MidiControl& other) const {
        return note == other.note && channel == other.channel && number == other.number;
    }
};
// "CC 7 on channel 1", "note 36 on channel 10"
std::string describe(const MidiControl& control);

struct MidiMapping {
    MidiControl control;
    int parameter = -1;
};

class MidiMap {
  public:
    const std::vector<MidiMapping>& mappings() const { return list; }
    // The parameter `control` plays, or -1.
    int parameterOf(const MidiControl& control) const;
    // `control` plays `parameter` from now on, in place of what either had.
    void assign(const MidiControl& control, int parameter);
    // False when `parameter` had no control.
    bool forget(int parameter);

    bool load(const std::string& path, const host::PluginModule& module, hosttool::Failure& failure);
    // Making the file's folder if need be.
    bool save(const std::string& path, const host::PluginModule& module, hosttool::Failure& failure) const;

  private:
    std::vector<MidiMapping> list;
};

} // namespace qorfx::live
