// A host's font file: FreeType reads it, and it gives labels and a screen atlas, or a refusal
// that names it.
#include "platform/io/FontFile.h"
#include "platform/render/SdfFont.h"
#include "platform/render/UiOverlay.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace golfview::platform;
    const FontFile file("fuzzed.ttf", std::span<const std::uint8_t>(data, size), nullptr);
    std::string error;
    const auto font = SdfFont::Load(file, error);
    if (!font) {
        if (error.find("'fuzzed.ttf'") == std::string::npos) std::abort();
        return 0;
    }
    float width = 0.0f;
    font->BuildText("152y \u25B2 \u25BC H", 1.0f, width);
    if (!std::isfinite(width)) std::abort();
    ImFontAtlas atlas;
    if (!AddScreenFont(atlas, file)) std::abort();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    if (pixels == nullptr) std::abort();
    return 0;
}
