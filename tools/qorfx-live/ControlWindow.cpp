#include "tools/qorfx-live/ControlWindow.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace qorfx::live {

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 720;
constexpr float kSideWidth = 340.0f;
// ImGui reads a slider's text as a format: the plug-in's '%' must stay a '%'.
std::string asFormat(const std::string& text) {
    std::string format;
    for (const char c : text) {
        format += c;
        if (c == '%') {
            format += '%';
        }
    }
    return format;
}

using Kind = ShowCommand::Kind;

ShowCommand fromUi(Kind kind, int parameter = -1, double value = 0.0, std::string name = {}) {
    return makeCommand(kind, Source::Ui, parameter, value, std::move(name));
}

void heading(const char* text) {
    ImGui::Spacing();
    ImGui::TextDisabled("%s", text);
    ImGui::Separator();
}

} // namespace

ControlWindow::~ControlWindow() {
    close();
}

bool ControlWindow::open(const LiveWindow& shown, int monitor, hosttool::Failure& failure) {
    output = shown.handle();
    int x = 0, y = 0, width = kWidth, height = kHeight;
    if (monitor >= 0) {
        monitorArea(monitor, x, y, width, height);
        width = std::min(width, kWidth);
        height = std::min(height, kHeight);
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // The keyboard stays with the output window, which had it first.
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    window = glfwCreateWindow(width, height, "qorfx-live controls", nullptr, output);
    if (window == nullptr) {
        glfwMakeContextCurrent(output);
        return hosttool::fail(failure, hosttool::ExitCode::Output,
                              "cannot open the control window: " + takeGlfwError());
    }
    if (monitor >= 0) {
        glfwSetWindowPos(window, x, y);
    }
    glfwShowWindow(window);
    glfwSetWindowUserPointer(window, this);
    // Set before ImGui's, which calls it on.
    glfwSetKeyCallback(window, &ControlWindow::onKey);
    glfwMakeContextCurrent(window);
    // Never waits for the display: the output's swap paces the show.
    glfwSwapInterval(0);
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    glfwMakeContextCurrent(output);
    return true;
}

void ControlWindow::close() {
    if (window == nullptr) {
        return;
    }
    glfwMakeContextCurrent(window);
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(context);
    context = nullptr;
    glfwDestroyWindow(window);
    window = nullptr;
    glfwMakeContextCurrent(output);
}

void ControlWindow::onKey(GLFWwindow* window, int key, int, int action, int mods) {
    auto* self = static_cast<ControlWindow*>(glfwGetWindowUserPointer(window));
    ImGui::SetCurrentContext(self->context);
    KeyPress press;
    if (!ImGui::GetIO().WantTextInput && showKey(key, action, mods, press)) {
        self->keys.push_back(press);
    }
}

std::vector<KeyPress> ControlWindow::takeKeys() {
    return std::exchange(keys, {});
}

bool ControlWindow::closeRequested() const {
    return window != nullptr && glfwWindowShouldClose(window) == GLFW_TRUE;
}

bool ControlWindow::due(double now) const {
    const double interval =
        std::clamp(drawSeconds / kTimeShare, 1.0 / kRedrawsPerSecond, 1.0 / kSlowestRedraws);
    return window != nullptr && (lastDraw < 0 || now - lastDraw >= interval);
}

void ControlWindow::place(const std::string& label) {
    if (!layoutPath.empty()) {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        placed.push_back({label, min.x, min.y, max.x - min.x, max.y - min.y});
    }
}

void ControlWindow::draw(double now, const LiveControls& controls, const host::HostFramebuffer& picture,
                         const ControlStatus& status, std::vector<ShowCommand>& commands) {
    const auto started = std::chrono::steady_clock::now();
    lastDraw = now;
    glfwMakeContextCurrent(window);
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    placed.clear();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("controls", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Tab is the show's key (the next parameter), not a way into the text fields.
    ImGui::PushAllowKeyboardFocus(false);
    const float sideWidth = std::min(kSideWidth, viewport->Size.x * 0.45f);
    ImGui::BeginChild("parameters", ImVec2(-sideWidth - 8.0f, 0.0f));
    drawParameters(controls, status.midiLearning, commands);
    drawMidi(controls, status, commands);
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("side", ImVec2(0.0f, 0.0f));
    drawPreview(picture);
    drawTempo(status, commands);
    drawInput(status, commands);
    drawPresets(status, commands);
    drawStatus(status);
    ImGui::EndChild();
    ImGui::PopAllowKeyboardFocus();
    ImGui::End();

    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    glfwMakeContextCurrent(output);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    drawSeconds = redraws == 0 ? 0.0 : redraws == 1 ? took : 0.8 * drawSeconds + 0.2 * took;
    drawnSeconds += took;
    ++redraws;
    if (!layoutPath.empty()) {
        writeLayout();
    }
}

void ControlWindow::drawParameters(const LiveControls& controls, bool learning, std::vector<ShowCommand>& commands) {
    const host::PluginModule& module = controls.module();
    host::PluginInstance& instance = controls.instance();
    bool first = true;
    std::string group;
    for (const host::ParameterInfo& info : module.parameters()) {
        if (first || info.group != group) {
            group = info.group;
            heading(group.empty() ? "Parameters" : group.c_str());
            first = false;
        }
        const int index = static_cast<int>(info.index);
        ImGui::PushID(index);
        // While MIDI learns, a click names the control to learn instead of changing it.
        const size_t before = commands.size();
        bool activated = false;
        float value = instance.parameter(info.index);
        if (info.type == ffgl::kTypeEvent) {
            ImGui::Button(info.name.c_str(), ImVec2(-FLT_MIN, 0.0f));
            if (ImGui::IsItemActive() != controls.isHeld(index)) {
                commands.push_back(fromUi(Kind::Hold, index, ImGui::IsItemActive() ? 1.0 : 0.0));
            }
        } else if (info.type == ffgl::kTypeBoolean) {
            bool on = value >= 0.5f;
            if (ImGui::Checkbox(info.name.c_str(), &on)) {
                commands.push_back(fromUi(Kind::Set, index, on ? 1.0 : 0.0));
            }
        } else if (!info.elements.empty()) {
            const size_t at = nearestElement(info, value);
            const bool open = ImGui::BeginCombo(info.name.c_str(), info.elements[at].name.c_str());
            activated = ImGui::IsItemActivated();
            if (open) {
                for (size_t e = 0; e < info.elements.size(); ++e) {
                    if (ImGui::Selectable(info.elements[e].name.c_str(), e == at)) {
                        commands.push_back(fromUi(Kind::Set, index, info.elements[e].value));
                    }
                }
                ImGui::EndCombo();
            }
        } else if (host::isStringType(info.type)) {
            ImGui::TextDisabled("%s: %s", info.name.c_str(), instance.display(info.index).c_str());
        } else {
            const std::string format = asFormat(controls.shownValue(info));
            if (ImGui::SliderFloat(info.name.c_str(), &value, info.minimum, info.maximum, format.c_str(),
                                   ImGuiSliderFlags_AlwaysClamp)) {
                commands.push_back(fromUi(Kind::Set, index, value));
            }
        }
        if (learning && !host::isStringType(info.type)) {
            commands.resize(before);
            if (activated || (info.elements.empty() && ImGui::IsItemActivated())) {
                commands.push_back(fromUi(Kind::MidiLearn, index));
            }
        }
        place(info.name);
        ImGui::PopID();
    }
}

void ControlWindow::drawPreview(const host::HostFramebuffer& picture) {
    heading("Output");
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = width * static_cast<float>(picture.height()) / static_cast<float>(picture.width());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + width, at.y + height),
                                              IM_COL32(0, 0, 0, 255));
    // GL textures are bottom row first.
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture.texture())),
                 ImVec2(width, height), ImVec2(0, 1), ImVec2(1, 0));
}

void ControlWindow::drawTempo(const ControlStatus& status, std::vector<ShowCommand>& commands) {
    heading("Tempo");
    if (ImGui::Button("Tap")) {
        commands.push_back(fromUi(Kind::Tap));
    }
    place("Tap");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    if (ImGui::InputDouble("BPM", &bpmField, 0.0, 0.0, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue)) {
        commands.push_back(fromUi(Kind::Bpm, -1, bpmField));
    }
    if (!ImGui::IsItemActive()) {
        bpmField = status.bpm;
    }
    place("BPM");
    ImGui::SameLine();
    bool beat = status.beatOn;
    if (ImGui::Checkbox("Beat", &beat)) {
        commands.push_back(fromUi(Kind::ToggleBeat));
    }
    place("Beat");
    ImGui::SameLine();
    // The beat light, lit for the first quarter of each beat, and the bar light, for the first beat
    // of each bar, while the beat is sent.
    const float radius = ImGui::GetTextLineHeight() * 0.5f;
    const auto light = [&](bool lit, ImU32 colour) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + radius, at.y + radius + 3.0f), radius,
                                                    lit ? colour : IM_COL32(70, 70, 70, 255));
        ImGui::Dummy(ImVec2(radius * 2.0f, radius * 2.0f));
    };
    light(status.beatOn && status.beatPhase < 0.25, IM_COL32(255, 190, 40, 255));
    ImGui::SameLine();
    light(status.beatOn && status.barPhase < 0.25, IM_COL32(255, 80, 60, 255));
    bool link = status.linkOn;
    if (ImGui::Checkbox("Link", &link)) {
        commands.push_back(fromUi(Kind::ToggleLink));
    }
    place("Link");
    if (status.linkOn) {
        ImGui::SameLine();
        ImGui::Text("%zu %s", status.linkPeers, status.linkPeers == 1 ? "peer" : "peers");
    }
    ImGui::SameLine(0.0f, 24.0f);
    ImGui::Text("Leads: %s", status.tempoLeader.c_str());
    place("leads " + status.tempoLeader);
}

void ControlWindow::drawInput(const ControlStatus& status, std::vector<ShowCommand>& commands) {
    heading("Input");
    // One line, cut at the window's edge, so that the controls below stay in place.
    ImGui::Text("Playing: %s", status.input.c_str());
    if (ImGui::Button("Built-in clip")) {
        commands.push_back(fromUi(Kind::PlayClip));
    }
    place("Built-in clip");
    // A path field and the button that plays what it names.
    const auto pathInput = [&](const char* id, char* field, size_t size, const char* fieldLabel,
                               const char* button, Kind kind) {
        ImGui::SetNextItemWidth(-60.0f);
        ImGui::InputText(id, field, size);
        place(fieldLabel);
        ImGui::SameLine();
        if (ImGui::Button(button) && field[0] != 0) {
            commands.push_back(fromUi(kind, -1, 0.0, field));
        }
        place(button);
    };
    pathInput("##file", fileField, sizeof fileField, "file name", "File", Kind::PlayFile);
    pathInput("##camera", cameraField, sizeof cameraField, "camera device", "Camera", Kind::PlayCamera);
}

void ControlWindow::drawPresets(const ControlStatus& status, std::vector<ShowCommand>& commands) {
    heading("Presets");
    ImGui::TextDisabled("%s", status.presetFolder.c_str());
    ImGui::BeginChild("preset list", ImVec2(0.0f, ImGui::GetTextLineHeightWithSpacing() * 5.5f), true);
    for (const std::string& name : status.presets) {
        if (ImGui::Selectable(name.c_str(), name == status.preset)) {
            commands.push_back(fromUi(Kind::LoadPreset, -1, 0.0, name));
        }
        place("preset " + name);
    }
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-60.0f);
    ImGui::InputText("##preset name", presetField, sizeof presetField);
    ImGui::SameLine();
    if (ImGui::Button("Save") && presetField[0] != 0) {
        commands.push_back(fromUi(Kind::SavePreset, -1, 0.0, presetField));
    }
}

void ControlWindow::drawStatus(const ControlStatus& status) {
    heading("Status");
    ImGui::Text("%.1f frames per second, longest gap %.1f ms", status.framesPerSecond, status.longestGapMs);
    for (const std::string& line : status.log) {
        ImGui::TextWrapped("%s", line.c_str());
    }
}

std::string ControlWindow::summary(double showSeconds) const {
    char text[96];
    std::snprintf(text, sizeof text, "control window: %lld redraws, %.1f %% of the show's %.1f s",
                  static_cast<long long>(redraws), showSeconds > 0 ? 100.0 * drawnSeconds / showSeconds : 0.0,
                  showSeconds);
    return text;
}

void ControlWindow::writeLayout() {
    std::ostringstream text;
    for (const Placed& p : placed) {
        text << p.label << '\t' << std::lround(p.x) << '\t' << std::lround(p.y) << '\t' << std::lround(p.width)
             << '\t' << std::lround(p.height) << '\n';
    }
    // Written again whenever a control moves, appears or is renamed ("leads MIDI clock").
    if (text.str() == written) {
        return;
    }
    written = text.str();
    std::ofstream(layoutPath + ".part") << written;
    std::rename((layoutPath + ".part").c_str(), layoutPath.c_str());
}

} // namespace qorfx::live
