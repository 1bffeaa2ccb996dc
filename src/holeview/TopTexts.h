#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

#include <cstdint>
#include <string>

namespace golfview {

// The golfer's view's top row, on a screen `Width` x `Height`: the hole (and its par) from the
// left margin, the distance to the green in the middle with the hole's length beside it, all at
// the height the described texts have. Pushed right, then left, where they would meet; a length
// that still finds no room goes under the distance.
struct TopRowWidths {
    float Hole = 0.0f, Target = 0.0f, Length = 0.0f;  // drawn widths in pixels; 0: not shown
    float Line = 40.0f;                               // a text's drawn height
};
struct TopRowAnchors {
    platform::Vector2 Hole, Target, Length;  // centres, as fractions of the screen
};
TopRowAnchors LayOutTopRow(int width, int height, const TopRowWidths& widths);

// Keeps the three texts laid out as their texts and the screen change: from the widths they were
// drawn at, or, before a text of that content is drawn, from an estimate no smaller.
class GolferTopTexts : public platform::Component {
public:
    platform::ObjectRef Hole, Target, Length;  // objects with a UiText
    static constexpr float kRowHeight = 0.06f;

    void Arrange();

protected:
    void LateUpdate() override { Arrange(); }

private:
    struct Seen {
        std::string Text;
        float Drawn = -1.0f;      // its drawn width, as last looked at
        int Steady = 0;           // frames in a row it was drawn at that width
        std::int64_t Frame = -1;  // when it was last looked at
    };
    Seen _hole, _target, _length;
};

}  // namespace golfview
