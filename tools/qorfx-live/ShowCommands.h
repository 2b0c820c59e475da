// What a show command does to the stage, whoever sends it: a key in either window, or OSC.
#pragma once

#include "tools/host-tool/Console.h"
#include "tools/qorfx-live/ControlQueue.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveOptions.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/LogTail.h"
#include "tools/qorfx-live/PresetShelf.h"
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
    bool reinstantiate = false; // asked for since the last frame
};

std::string tempoText(double bpm);
void handleKey(const KeyPress& key, double now, Stage& stage, render::Console& console);
// A preset by name from the shelf; `source` ("osc", "ui") starts the warning when it does not fit.
void loadPreset(const std::string& name, const char* source, Stage& stage, PresetShelf& shelf, LogTail& log,
                render::Console& console);
void applyControl(const Control& control, double now, Stage& stage, PresetShelf& shelf, LogTail& log,
                  render::Console& console);

// The outputs of the show checked before anything opens: the snapshot, the saved preset and the
// recording, each free to write and not the same file as another.
bool checkShowOutputs(const LiveOptions& options, render::Failure& failure);

} // namespace qorfx::live
