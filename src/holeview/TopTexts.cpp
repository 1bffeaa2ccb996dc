#include "holeview/TopTexts.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstdint>

namespace golfview {

namespace {

// The free area's margin (FreeScreenArea's) and the room between two texts.
constexpr float kMargin = 0.04f;
constexpr float kGap = 12.0f;
// The overlay's line and padding: 24-pixel glyphs in an 8-pixel padding.
constexpr float kLine = 24.0f, kPadding = 8.0f;

// A text's width from the bold face's advances at 24 pixels, rounded up by class: never narrower
// than the overlay draws it.
float EstimatedWidth(const std::string& text, float scale) {
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        if (c == ' ' || c == 'l' || c == 'i' || c == '.' || c == ':' || c == 0xC2) {
            width += 10.0f;  // the narrow ones, and U+00B7 (0xC2 0xB7)
        } else if (c == 'm' || c == 'w' || c == 'M' || c == 'W') {
            width += 27.0f;
        } else {
            width += 21.0f;
        }
    }
    return width * scale + 2.0f * kPadding;
}

}  // namespace

TopRowAnchors LayOutTopRow(int width, int height, const TopRowWidths& widths) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float left = kMargin * w, right = (1.0f - kMargin) * w;
    const float y = GolferTopTexts::kRowHeight * h;
    const float holeRight = widths.Hole > 0.0f ? left + widths.Hole + kGap : left;
    // The distance in the middle unless the hole's text reaches it.
    float target = std::max(0.5f * (w - widths.Target), holeRight);
    float lengthY = y;
    if (widths.Length > 0.0f) {
        const float over = target + widths.Target + kGap + widths.Length - right;
        if (over > 0.0f) {
            if (target - over >= holeRight) {
                target -= over;
            } else {
                lengthY = y + widths.Line + 0.5f * kGap;
            }
        }
    }
    const float length = lengthY == y ? target + widths.Target + kGap
                                      : target + 0.5f * (widths.Target - widths.Length);
    auto anchor = [&](float x0, float textWidth, float at) {
        return platform::Vector2{(x0 + 0.5f * textWidth) / w, at / h};
    };
    return {anchor(left, widths.Hole, y), anchor(target, widths.Target, y),
            anchor(std::clamp(length, left, std::max(left, right - widths.Length)), widths.Length,
                   lengthY)};
}

void GolferTopTexts::Arrange() {
    platform::Engine& engine = GetEngine();
    const platform::Input& input = engine.GetInput();
    if (input.ScreenWidth() <= 0 || input.ScreenHeight() <= 0) return;
    auto text = [](const platform::ObjectRef& ref) -> platform::UiText* {
        platform::SceneObject* o = ref.Get();
        platform::UiText* t = o ? o->GetComponent<platform::UiText>() : nullptr;
        return t && t->Enabled() && o->ActiveInHierarchy() ? t : nullptr;
    };
    // A drawn width is trusted once two frames drew the text at it: the overlay sizes a text's
    // box from what it held the frame before.
    const std::int64_t frame = engine.FrameCount();
    auto width = [frame](platform::UiText* t, Seen& seen) {
        if (t == nullptr || t->Text.empty()) return 0.0f;
        if (t->Text != seen.Text) {
            seen = {t->Text, -1.0f, 0, frame};
            t->DrawnMin = t->DrawnMax = platform::Vector2{0.0f};  // not drawn since
        } else if (frame != seen.Frame) {
            seen.Frame = frame;
            const float drawn = t->DrawnMax.x - t->DrawnMin.x;
            if (drawn > 0.0f && drawn == seen.Drawn) {
                ++seen.Steady;
            } else {
                seen.Drawn = drawn;
                seen.Steady = drawn > 0.0f ? 1 : 0;
            }
        }
        return seen.Steady >= 2 ? seen.Drawn : EstimatedWidth(t->Text, t->Scale);
    };
    platform::UiText* hole = text(Hole);
    platform::UiText* target = text(Target);
    platform::UiText* length = text(Length);
    TopRowWidths widths;
    widths.Hole = width(hole, _hole);
    widths.Target = width(target, _target);
    widths.Length = width(length, _length);
    widths.Line = kLine * (length ? length->Scale : 1.0f) + 2.0f * kPadding;
    const TopRowAnchors at = LayOutTopRow(input.ScreenWidth(), input.ScreenHeight(), widths);
    if (hole) hole->Anchor = at.Hole;
    if (target) target->Anchor = at.Target;
    if (length) length->Anchor = at.Length;
}

}  // namespace golfview
