#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Engine.h"
#include "platform/render/ViewKey.h"

#include <memory>
#include <string>

struct ImGuiContext;
struct ImFontAtlas;

namespace golfview::platform {

class FontFile;

// Adds `font` to `atlas` as the screen's texts use it, and builds the atlas: the built-in font
// with stb_truetype, a host's with FreeType, the plays-like triangles drawn where the font has
// none. False when the atlas cannot be built.
bool AddScreenFont(ImFontAtlas& atlas, const FontFile& font);

// The engine's screen-space elements (panels, texts, buttons) drawn with Dear ImGui over the
// main view, and the pointer that presses the buttons. One ImGui context per renderer.
class UiOverlay {
public:
    UiOverlay() = default;
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    // With the context current.
    bool Setup(int width, int height, std::string& error);
    void Free();

    // Draws into the bound main-view framebuffer `fbo` and then runs the clicked buttons'
    // actions, so they may change the scene freely.
    void Draw(Engine& engine, unsigned fbo, int width, int height);

    // What the overlay would draw now, onto `key`: its elements and the pointer.
    void AddViewKey(ViewKey& key, Engine& engine) const;

    // The pointer, in main-view pixels from the top left.
    Vector2 Pointer{-1.0f};
    bool PointerDown = false;
    // Set by a script: the window's own pointer is not read until released.
    bool ScriptedPointer = false;

private:
    // Builds the atlas from `font` (once the backend made its texture, that again too).
    void UseFont(std::shared_ptr<const FontFile> font);

    ImGuiContext* _ui = nullptr;
    // The atlas reads the font's bytes where they are (it does not own them): kept until the
    // context is gone.
    std::shared_ptr<const FontFile> _font;
    bool _drawn = false;
};

}  // namespace golfview::platform
