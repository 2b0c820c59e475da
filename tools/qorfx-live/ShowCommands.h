// What a show command does to the show, whoever sends it: a key in either window, the control
// window, OSC or MIDI. Each is said on stdout as "<source>: ...", the same words from every source.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/session/RenderSession.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveInput.h"
#include "tools/qorfx-live/LiveOptions.h"
#include "tools/qorfx-live/LogTail.h"
#include "tools/qorfx-live/MidiShow.h"
#include "tools/qorfx-live/PresetShelf.h"
#include "tools/qorfx-live/ShowCommand.h"
#include "tools/qorfx-live/ShowTempo.h"

#include <string>

namespace qorfx::live {

// Everything a frame of the show touches besides the plug-in session.
struct Stage {
    explicit Stage(LiveControls& parameters) : controls(parameters) {}
    LiveControls& controls;
    ShowTempo tempo;
    bool beatOn = true;
    bool statusShown = false;
    bool quit = false;
    bool noButtonSaid = false;
};

// What commands act on.
struct CommandTarget {
    Stage& stage;
    PresetShelf& shelf;
    LogTail& log; // a refused command's reason, for the control window
    hosttool::Console& console;
    const LiveOptions& options; // the input's options besides what it is
    LiveInput& input;
    hosttool::RenderSession& session;
    MidiShow& midi;
};

std::string tempoText(double bpm);

// Carries out one command at `now` (seconds of the show). A command that cannot be carried out
// changes nothing and says why; false only when the show cannot go on (the session failed to take
// a new input or instance).
bool applyCommand(const ShowCommand& command, double now, CommandTarget& target, hosttool::Failure& failure);

// The outputs of the show checked before anything opens: the snapshot, the saved preset and the
// recording, each free to write and not the same file as another.
bool checkShowOutputs(const LiveOptions& options, hosttool::Failure& failure);

} // namespace qorfx::live
