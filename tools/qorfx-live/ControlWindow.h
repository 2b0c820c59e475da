// The control window: Dear ImGui in a second GLFW window whose context shares objects with the
// output's, so the preview is the host framebuffer's texture drawn as one quad (no read-back). It
// is built from the plug-in's parameter table as a host reads it: a slider per float showing the
// plug-in's display text, a checkbox per switch, a combo per option, a button per event (held while
// the mouse is down), in the parameters' groups; beside them tempo, input, presets, MIDI and status.
// It redraws at its own modest rate, without vsync, and within a small share of the show's time, so
// the output never waits for it.
#pragma once

#include "host/HostGl.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/LiveControls.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/ShowCommand.h"

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;
struct ImGuiContext;

namespace qorfx::live {

// What the window shows besides the parameters, from the show.
struct ControlStatus {
    double framesPerSecond = 0.0; // over the last second
    double longestGapMs = 0.0;
    double bpm = 120.0;
    bool beatOn = true;
    double beatPhase = 0.0; // 0 at each beat, to 1
    double barPhase = 0.0;  // 0 at each bar, to 1
    bool linkOn = false;
    size_t linkPeers = 0;
    std::string tempoLeader = "taps"; // which leads: "Link", "MIDI clock", "audio" or "taps"
    std::string midiPort;             // listened on; empty: none
    std::vector<std::string> midiPorts;
    bool midiLearning = false;
    int midiLearnTarget = -1; // the parameter learning, -1: none named yet
    struct MidiMapped {
        int parameter;
        std::string control; // "CC 7 on channel 1"
    };
    std::vector<MidiMapped> midiMappings;
    std::string input; // what plays
    std::vector<std::string> log;
    std::vector<std::string> presets; // the preset folder's names, sorted
    std::string presetFolder;
    std::string preset; // the last one loaded or saved
};

class ControlWindow {
  public:
    static constexpr double kRedrawsPerSecond = 30.0;
    // At most this share of the show's time goes to redrawing: on a slow machine it redraws less
    // often rather than slowing the output, but at least kSlowestRedraws a second.
    static constexpr double kTimeShare = 0.04;
    static constexpr double kSlowestRedraws = 2.0;

    ControlWindow() = default;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;
    ~ControlWindow();

    // Opens the window sharing `output`'s objects, on `monitor`'s area (-1: wherever the desktop
    // puts it). The output's context is current again afterwards.
    bool open(const LiveWindow& output, int monitor, hosttool::Failure& failure);
    void close();
    bool isOpen() const { return window != nullptr; }

    // Whether a redraw is due at `now` (seconds of the show).
    bool due(double now) const;
    // Draws one frame of controls and shows it; the output's context is current again afterwards.
    // What the performer did comes out as commands, carried out by the show after the redraw.
    void draw(double now, const LiveControls& controls, const host::HostFramebuffer& picture,
              const ControlStatus& status, std::vector<ShowCommand>& commands);
    // "control window: 120 redraws, 5.1 % of the show's 10.0 s"
    std::string summary(double showSeconds) const;
    // The keys pressed in this window since the last call (not while typing in a field).
    std::vector<KeyPress> takeKeys();
    bool closeRequested() const;
    // Writes where each control sits, "label x y width height" in window pixels, after each redraw
    // that changed it (for scripts that drive the window with a mouse).
    void writeLayoutTo(const std::string& path) { layoutPath = path; }

  private:
    struct Placed {
        std::string label;
        float x, y, width, height;
    };
    void drawParameters(const LiveControls& controls, bool learning, std::vector<ShowCommand>& commands);
    void drawPreview(const host::HostFramebuffer& picture);
    void drawTempo(const ControlStatus& status, std::vector<ShowCommand>& commands);
    void drawInput(const ControlStatus& status, std::vector<ShowCommand>& commands);
    void drawPresets(const ControlStatus& status, std::vector<ShowCommand>& commands);
    // ControlWindowMidi.cpp
    void drawMidi(const LiveControls& controls, const ControlStatus& status, std::vector<ShowCommand>& commands);
    void drawStatus(const ControlStatus& status);
    void place(const std::string& label);
    void writeLayout();

    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    GLFWwindow* window = nullptr;
    GLFWwindow* output = nullptr;
    ImGuiContext* context = nullptr;
    std::vector<KeyPress> keys;
    double lastDraw = -1.0;
    double drawSeconds = 0.0;  // what a redraw takes, smoothed; the first (compiling shaders) left out
    double drawnSeconds = 0.0; // all redraws together
    int64_t redraws = 0;
    double bpmField = 120.0;
    char fileField[512] = "";
    char cameraField[128] = "/dev/video0";
    char presetField[128] = "";
    std::string layoutPath;
    std::string written; // the layout as last written
    std::vector<Placed> placed;
};

} // namespace qorfx::live
