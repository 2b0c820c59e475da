// The control window's MIDI part, below the parameters: the port listened on (chosen from a list read
// again when it opens), learning, and the mappings, each with a button that forgets it.
#include "tools/qorfx-live/ControlWindow.h"

#include <imgui.h>

namespace qorfx::live {

namespace {

using Kind = ShowCommand::Kind;

ShowCommand fromUi(Kind kind, int parameter = -1, double value = 0.0, std::string name = {}) {
    return makeCommand(kind, Source::Ui, parameter, value, std::move(name));
}

} // namespace

void ControlWindow::drawMidi(const LiveControls& controls, const ControlStatus& status,
                             std::vector<ShowCommand>& commands) {
    ImGui::Spacing();
    ImGui::TextDisabled("MIDI");
    ImGui::Separator();
    const auto nameOf = [&](int parameter) {
        return controls.module().parameters()[static_cast<size_t>(parameter)].name;
    };
    ImGui::SetNextItemWidth(300.0f);
    const bool open = ImGui::BeginCombo("Port", status.midiPort.empty() ? "none" : status.midiPort.c_str());
    if (ImGui::IsItemActivated()) {
        commands.push_back(fromUi(Kind::MidiPorts));
    }
    if (open) {
        for (const std::string& port : status.midiPorts) {
            if (ImGui::Selectable(port.c_str(), port == status.midiPort)) {
                commands.push_back(fromUi(Kind::MidiPort, -1, 0.0, port));
            }
            place("midi port " + port);
        }
        ImGui::EndCombo();
    }
    place("midi port");
    if (ImGui::Button(status.midiLearning ? "Stop learning" : "Learn")) {
        commands.push_back(fromUi(Kind::MidiLearn, -1, status.midiLearning ? 0.0 : 1.0));
    }
    place("Learn");
    if (status.midiLearning) {
        ImGui::SameLine();
        if (status.midiLearnTarget >= 0) {
            ImGui::Text("%s: move a knob or hit a pad", nameOf(status.midiLearnTarget).c_str());
        } else {
            ImGui::TextUnformatted("click a control");
        }
    }
    for (const ControlStatus::MidiMapped& mapped : status.midiMappings) {
        ImGui::PushID(mapped.parameter);
        if (ImGui::SmallButton("Forget")) {
            commands.push_back(fromUi(Kind::MidiForget, mapped.parameter));
        }
        place("forget " + nameOf(mapped.parameter));
        ImGui::SameLine();
        ImGui::Text("%s: %s", nameOf(mapped.parameter).c_str(), mapped.control.c_str());
        ImGui::PopID();
    }
}

} // namespace qorfx::live
