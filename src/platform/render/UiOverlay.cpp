#include "platform/render/UiOverlay.h"

#include "platform/render/SdfFont.h"
#include "platform/ui/Ui.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <GLES3/gl3.h>

#include <functional>
#include <mutex>
#include <vector>

namespace golfview::platform {
namespace {

// Dear ImGui keeps its current context in one process-wide pointer (GImGui, compiled into the
// system's library), so renderers on two threads take turns with it.
std::mutex& ImGuiTurn() {
    static std::mutex turn;
    return turn;
}

constexpr ImGuiWindowFlags kBare =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;

bool Shown(const Component& c) {
    return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy();
}

void Place(const Vector2& anchor, const ImVec2& display) {
    ImGui::SetNextWindowPos(ImVec2(anchor.x * display.x, anchor.y * display.y), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
}

// A panel dims the whole view and shows its text in the middle.
void DrawPanel(const UiPanel& panel, const ImVec2& display, int index) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    ImGui::SetNextWindowBgAlpha(0.55f);
    ImGui::Begin(("##panel" + std::to_string(index)).c_str(), nullptr,
                 kBare & ~ImGuiWindowFlags_AlwaysAutoResize);
    const ImVec2 size = ImGui::CalcTextSize(panel.Text.c_str());
    ImGui::SetCursorPos(ImVec2((display.x - size.x) * 0.5f, (display.y - size.y) * 0.5f));
    ImGui::TextUnformatted(panel.Text.c_str());
    ImGui::End();
}

void DrawText(const UiText& text, const ImVec2& display, int index) {
    Place(text.Anchor, display);
    ImGui::SetNextWindowBgAlpha(text.Background ? 0.6f : 0.0f);
    ImGui::Begin(("##text" + std::to_string(index)).c_str(), nullptr, kBare);
    ImGui::SetWindowFontScale(text.Scale);
    ImGui::TextColored(ImVec4(text.Color.r, text.Color.g, text.Color.b, 1.0f), "%s",
                       text.Text.c_str());
    ImGui::End();
}

// True when the button was clicked this frame.
bool DrawButton(const UiButton& button, const ImVec2& display, int index) {
    Place(button.Anchor, display);
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin(("##button" + std::to_string(index)).c_str(), nullptr, kBare);
    const bool clicked = ImGui::Button(button.Label.c_str(), ImVec2(0, 0));
    ImGui::End();
    return clicked;
}

}  // namespace

bool UiOverlay::Setup(int width, int height, std::string& error) {
    const std::lock_guard<std::mutex> turn(ImGuiTurn());
    _ui = ImGui::CreateContext();
    ImGui::SetCurrentContext(_ui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.Fonts->AddFontFromFileTTF(SdfFont::DefaultPath(), 24.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 8.0f;
    ImGui::GetStyle().FrameRounding = 6.0f;
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "the on-screen interface could not be set up";
        return false;
    }
    return true;
}

void UiOverlay::Free() {
    if (_ui == nullptr) return;
    const std::lock_guard<std::mutex> turn(ImGuiTurn());
    ImGui::SetCurrentContext(_ui);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(_ui);
    _ui = nullptr;
}

void UiOverlay::Draw(Engine& engine, unsigned fbo, int width, int height) {
    std::vector<UiText*> texts;
    std::vector<UiButton*> buttons;
    std::vector<UiPanel*> panels;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(texts);
            root->GetComponentsInChildren(buttons);
            root->GetComponentsInChildren(panels);
        }
    }
    std::unique_lock<std::mutex> turn(ImGuiTurn());
    ImGui::SetCurrentContext(_ui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(Pointer.x, Pointer.y);
    io.MouseDown[0] = PointerDown;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    int index = 0;
    std::vector<std::function<void()>> clicked;
    for (UiPanel* panel : panels) {
        if (Shown(*panel)) DrawPanel(*panel, io.DisplaySize, index++);
    }
    for (UiText* text : texts) {
        if (Shown(*text) && !text->Text.empty()) DrawText(*text, io.DisplaySize, index++);
    }
    for (UiButton* button : buttons) {
        if (Shown(*button) && DrawButton(*button, io.DisplaySize, index++) && button->OnClick)
            clicked.push_back(button->OnClick);
    }
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ImGui::SetCurrentContext(nullptr);
    turn.unlock();
    for (const auto& action : clicked) action();
}

}  // namespace golfview::platform
