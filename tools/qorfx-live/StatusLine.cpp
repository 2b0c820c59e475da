#include "tools/qorfx-live/StatusLine.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace qorfx::live {

namespace {

// The control window's ImGui context stays the current one between draws: GLFW's event callbacks
// find their window's data through it.
class ContextScope {
  public:
    explicit ContextScope(ImGuiContext* context) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

  private:
    ImGuiContext* previous;
};

} // namespace

void StatusLine::draw(const LiveWindow& window, const std::string& text) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (context == nullptr) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        // The line takes no input and leaves the pointer alone.
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        ImGui_ImplGlfw_InitForOpenGL(window.handle(), false);
        ImGui_ImplOpenGL3_Init("#version 410 core");
        ImGui::SetCurrentContext(previous);
    }
    ContextScope scope(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    drawList->AddRectFilled(ImVec2(6, 6), ImVec2(size.x + 18, size.y + 14), IM_COL32(0, 0, 0, 170), 3.0f);
    drawList->AddText(ImVec2(12, 10), IM_COL32(235, 235, 235, 255), text.c_str());
    ImGui::Render();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void StatusLine::release(const LiveWindow&) {
    if (context == nullptr) {
        return;
    }
    ContextScope scope(context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(context);
    context = nullptr;
}

} // namespace qorfx::live
