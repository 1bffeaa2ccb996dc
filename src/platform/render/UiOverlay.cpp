#include "platform/render/UiOverlay.h"

#include "platform/io/FontFile.h"
#include "platform/render/FreeTypeFace.h"
#include "platform/render/SdfFont.h"
#include "platform/ui/Ui.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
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

// Mouse input stays enabled, since these windows also carry the buttons.
constexpr ImGuiWindowFlags kBare =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;

// A component can be enabled while an object above its owner is switched off, so both are checked.
bool Shown(const Component& c) {
    return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy();
}

// The elements to draw, each kind in scene order.
struct Elements {
    std::vector<UiText*> Texts;
    std::vector<UiButton*> Buttons;
    std::vector<UiPanel*> Panels;
};
Elements ShownElements(Engine& engine) {
    Elements all;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(all.Texts);
            root->GetComponentsInChildren(all.Buttons);
            root->GetComponentsInChildren(all.Panels);
        }
    }
    auto hidden = [](const Component* c) { return !Shown(*c); };
    std::erase_if(all.Texts, hidden);
    std::erase_if(all.Buttons, hidden);
    std::erase_if(all.Panels, hidden);
    return all;
}

// Anchors are fractions of the display and mark the window's centre: (0.5, 0.1) on 800 x 600
// centres it at (400, 60). The position goes to the next window begun, so this must come right
// before Begin.
void Place(const Vector2& anchor, const ImVec2& display) {
    ImGui::SetNextWindowPos(ImVec2(anchor.x * display.x, anchor.y * display.y), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
}

// A panel dims the whole view and shows its text in the middle.
void DrawPanel(const UiPanel& panel, const ImVec2& display, int index) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    ImGui::SetNextWindowBgAlpha(0.55f);
    // Auto-resize is taken out of the flags because it would shrink the window to its text and
    // undo the full-view size set above.
    ImGui::Begin(("##panel" + std::to_string(index)).c_str(), nullptr,
                 kBare & ~ImGuiWindowFlags_AlwaysAutoResize);
    const ImVec2 size = ImGui::CalcTextSize(panel.Text.c_str());
    ImGui::SetCursorPos(ImVec2((display.x - size.x) * 0.5f, (display.y - size.y) * 0.5f));
    ImGui::TextUnformatted(panel.Text.c_str());
    ImGui::End();
}

// The box ImGui's auto-fit gives a text of one line, from the text itself. Auto-fit alone
// sizes a box from what its window held the frame before, so a window that showed another text
// would come out at that text's size for one frame.
ImVec2 FittedSize(const UiText& text) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 measured = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize() * text.Scale,
                                                            FLT_MAX, 0.0f, text.Text.c_str());
    const ImVec2 content(std::floor(measured.x + 0.99999f), std::floor(measured.y));
    return ImVec2(std::max(content.x + 2.0f * style.WindowPadding.x, style.WindowMinSize.x),
                  std::max(content.y + 2.0f * style.WindowPadding.y, style.WindowMinSize.y));
}

void DrawText(UiText& text, const ImVec2& display, int index) {
    Place(text.Anchor, display);
    ImGui::SetNextWindowBgAlpha(text.Background ? 0.6f : 0.0f);
    ImGui::SetNextWindowSize(FittedSize(text));
    ImGui::Begin(("##text" + std::to_string(index)).c_str(), nullptr, kBare);
    ImGui::SetWindowFontScale(text.Scale);
    ImGui::TextColored(ImVec4(text.Color.r, text.Color.g, text.Color.b, 1.0f), "%s",
                       text.Text.c_str());
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    text.DrawnMin = {at.x, at.y};
    text.DrawnMax = {at.x + size.x, at.y + size.y};
    ImGui::End();
}

// Opaque dark buttons read on sky and grass alike; a toggle that is on turns green.
void PushButtonColors(bool on) {
    const ImVec4 base =
        on ? ImVec4(0.10f, 0.45f, 0.20f, 0.95f) : ImVec4(0.08f, 0.13f, 0.20f, 0.90f);
    ImGui::PushStyleColor(ImGuiCol_Button, base);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                          ImVec4(base.x + 0.12f, base.y + 0.12f, base.z + 0.12f, 0.97f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.25f, 0.50f, 0.85f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Draws one button in the current window and notes where it went; true when clicked.
bool ButtonHere(UiButton& button) {
    PushButtonColors(button.IsOn && button.IsOn());
    const bool clicked = ImGui::Button(button.Label.c_str(), ImVec2(0, 0));
    ImGui::PopStyleColor(4);
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    button.DrawnMin = {lo.x, lo.y};
    button.DrawnMax = {hi.x, hi.y};
    return clicked;
}

bool DrawButton(UiButton& button, const ImVec2& display, int index) {
    Place(button.Anchor, display);
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin(("##button" + std::to_string(index)).c_str(), nullptr, kBare);
    const bool clicked = ButtonHere(button);
    ImGui::End();
    return clicked;
}

// One bar: its buttons left to right, a new row whenever the next would pass the screen's
// margin, the whole block centred on the screen and on the first button's anchor height
// (kept on screen). Adds the clicked ones to `clicked`.
void DrawBar(const std::vector<UiButton*>& bar, const ImVec2& display, int index,
             std::vector<std::function<void()>>& clicked) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float margin = 8.0f;
    const float room = display.x - 2.0f * margin - 2.0f * style.WindowPadding.x;
    // Starts with one empty row so that rows.back() is valid. A row's first button is accepted
    // without a width test, so one wider than the room gets its own row and no row stays empty.
    // With 368 of room, spacing 8 and three buttons of 150, the widths run 150, 308, then 466,
    // which opens a second row.
    std::vector<std::vector<UiButton*>> rows(1);
    float width = 0.0f;
    for (UiButton* button : bar) {
        const float w = ImGui::CalcTextSize(button->Label.c_str()).x + 2.0f * style.FramePadding.x;
        const float next = rows.back().empty() ? w : width + style.ItemSpacing.x + w;
        if (!rows.back().empty() && next > room) {
            rows.emplace_back();
            width = w;
        } else {
            width = next;
        }
        rows.back().push_back(button);
    }
    const float rowHeight = ImGui::GetFrameHeight() + style.ItemSpacing.y;
    const float height = rowHeight * static_cast<float>(rows.size()) + 2.0f * style.WindowPadding.y;
    // Needs at least one button; Draw creates a bar's list only when adding a button to it.
    const float anchorY = bar.front()->Anchor.y * display.y;
    // A bar low on the screen keeps its first row's place and grows upwards.
    const bool low = bar.front()->Anchor.y > 0.5f;
    // Both forms agree for a single row. With the anchor at 500, rows of 34 and padding 8, one row
    // spans 475 to 525; two rows are 84 high and span 441 to 525 when low, so the bottom edge
    // holds.
    float top = low ? anchorY + 0.5f * rowHeight + style.WindowPadding.y - height
                    : anchorY - 0.5f * rowHeight - style.WindowPadding.y;
    // The inner max keeps the upper limit from falling below zero, which clamp does not allow; a
    // block taller than the screen starts at its top.
    top = std::clamp(top, 0.0f, std::max(0.0f, display.y - height));
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, top), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin(("##bar" + std::to_string(index)).c_str(), nullptr, kBare);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            // ButtonHere comes first in the condition because it also draws: a button without an
            // action must still appear.
            if (ButtonHere(*row[i]) && row[i]->OnClick) clicked.push_back(row[i]->OnClick);
        }
    }
    ImGui::End();
}

}  // namespace

bool UiOverlay::Setup(int width, int height, std::string& error) {
    const std::lock_guard<std::mutex> turn(ImGuiTurn());
    _ui = ImGui::CreateContext();
    ImGui::SetCurrentContext(_ui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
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
    _font.reset();
    _drawn = false;
}

namespace {

// A font without the plays-like triangles gets them as glyphs of the atlas's own, as tall as its
// capitals, so that "152y ▲160y" never shows the fallback character. Builds the atlas: false when
// it cannot be built.
bool DrawMissingTriangles(const FontFile& file, ImFontAtlas& atlas, ImFont& font) {
    constexpr int kSide = 16;                // about a capital's height of the 24-pixel font
    std::vector<std::pair<int, bool>> made;  // custom rectangle, up
    // A host's font opened once for both triangles: opening it renders every screen glyph.
    std::string error;
    const std::unique_ptr<FreeTypeFace> face =
        file.Trusted() ? nullptr : FreeTypeFace::Open(file, error);
    for (const char32_t code : {SdfFont::kUpTriangle, SdfFont::kDownTriangle}) {
        if (face ? face->HasGlyph(code) : file.Trusted() && SdfFont::HasGlyph(file, code)) continue;
        made.emplace_back(atlas.AddCustomRectFontGlyph(&font, static_cast<ImWchar>(code), kSide,
                                                       kSide, kSide + 4.0f, ImVec2(2.0f, 0.0f)),
                          code == SdfFont::kUpTriangle);
    }
    if (made.empty()) return atlas.Build();
    if (!atlas.Build()) return false;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    // Stood on the baseline, which the capital H's foot marks.
    const ImFontGlyph* h = font.FindGlyphNoFallback('H');
    const float foot = h != nullptr ? h->Y1 : font.Ascent;
    for (const auto& [index, up] : made) {
        const ImFontAtlasCustomRect& r = *atlas.GetCustomRectByIndex(index);
        for (int y = 0; y < r.Height; ++y) {
            // The row's half width, from the apex (0) to the foot (half the side).
            const float along = (static_cast<float>(up ? y : r.Height - 1 - y) + 0.5f) / r.Height;
            const float half = along * 0.5f * r.Width;
            for (int x = 0; x < r.Width; ++x) {
                const float off = std::abs(static_cast<float>(x) + 0.5f - 0.5f * r.Width);
                const float cover = std::clamp(half - off + 0.5f, 0.0f, 1.0f);
                unsigned char* p =
                    pixels + (static_cast<std::size_t>(r.Y + y) * width + r.X + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(cover * 255.0f);
            }
        }
        if (ImFontGlyph* g = const_cast<ImFontGlyph*>(font.FindGlyphNoFallback(r.GlyphID))) {
            g->Y0 = foot - static_cast<float>(r.Height);
            g->Y1 = foot;
        }
    }
    return true;
}

}  // namespace

bool AddScreenFont(ImFontAtlas& atlas, const FontFile& font) {
    // stb_truetype, ImGui's own builder, for the compiled-in bytes only (the pictures stay as
    // they were); FreeType for a host's, unhinted as stb draws.
    atlas.FontBuilderIO = font.Trusted() ? nullptr : ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags =
        font.Trusted() ? 0u : static_cast<unsigned>(ImGuiFreeTypeBuilderFlags_NoHinting);
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    const std::span<const std::uint8_t> bytes = font.Bytes();
    static_assert(sizeof(ImWchar) == sizeof(char16_t));
    const auto* ranges = reinterpret_cast<const ImWchar*>(kScreenFontRanges.data());
    // Only read: with the atlas not owning the bytes, ImGui neither writes nor frees them.
    ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()), kScreenFontPixels,
                                               &config, ranges);
    return added != nullptr && DrawMissingTriangles(font, atlas, *added);
}

void UiOverlay::UseFont(std::shared_ptr<const FontFile> font) {
    ImGuiIO& io = ImGui::GetIO();
    if (_drawn) ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts->Clear();
    // A host's font was opened by FreeType before it got here (FreeTypeFace::Open), so its atlas
    // builds; were it not to, a frame without a font would stop ImGui, so the built-in one
    // stands in.
    if (!AddScreenFont(*io.Fonts, *font)) {
        io.Fonts->Clear();
        AddScreenFont(*io.Fonts, *FontFile::BuiltIn());
    }
    _font = std::move(font);
    if (_drawn) ImGui_ImplOpenGL3_CreateFontsTexture();
}

void UiOverlay::AddViewKey(ViewKey& key, Engine& engine) const {
    const Elements shown = ShownElements(engine);
    key.Add(Pointer);
    key.Add(PointerDown);
    for (const UiPanel* panel : shown.Panels) {
        key.Add('p');
        key.Add(panel->Text);
    }
    for (const UiText* text : shown.Texts) {
        key.Add('t');
        key.Add(text->Text);
        key.Add(text->Anchor);
        key.Add(text->Scale);
        key.Add(text->Color);
        key.Add(text->Background);
    }
    for (const UiButton* button : shown.Buttons) {
        key.Add('b');
        key.Add(button->Label);
        key.Add(button->Anchor);
        key.Add(button->Bar);
        key.Add(button->IsOn && button->IsOn());
    }
}

void UiOverlay::Draw(Engine& engine, unsigned fbo, int width, int height) {
    const Elements shown = ShownElements(engine);
    std::unique_lock<std::mutex> turn(ImGuiTurn());
    ImGui::SetCurrentContext(_ui);
    // Checked before a frame, so that the backend's first frame makes its texture of this font.
    std::shared_ptr<const FontFile> font = engine.TextFont ? engine.TextFont : FontFile::BuiltIn();
    if (font != _font) UseFont(std::move(font));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(Pointer.x, Pointer.y);
    io.MouseDown[0] = PointerDown;
    ImGui_ImplOpenGL3_NewFrame();
    _drawn = true;
    ImGui::NewFrame();
    int index = 0;
    std::vector<std::function<void()>> clicked;
    for (UiPanel* panel : shown.Panels) DrawPanel(*panel, io.DisplaySize, index++);
    for (UiText* text : shown.Texts) {
        if (!text->Text.empty()) DrawText(*text, io.DisplaySize, index++);
    }
    std::map<int, std::vector<UiButton*>> bars;
    for (UiButton* button : shown.Buttons) {
        if (button->Bar >= 0) {
            bars[button->Bar].push_back(button);
        } else if (DrawButton(*button, io.DisplaySize, index++) && button->OnClick) {
            clicked.push_back(button->OnClick);
        }
    }
    for (const auto& [bar, members] : bars) DrawBar(members, io.DisplaySize, index++, clicked);
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ImGui::SetCurrentContext(nullptr);
    turn.unlock();
    for (const auto& action : clicked) action();
}

}  // namespace golfview::platform
