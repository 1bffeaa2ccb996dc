#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "viewstate/HoleViewState.h"

#include <vector>

namespace golfview::position {

// The golfer's view's labels, laid out on the screen every frame after the camera moved: the
// flag grown to stand kFlagPixels tall, every plate sized so its text is kGlyphPixels high, the
// green's labels in a column beside the flag (back over front), each hazard's over its point. A
// plate that would cover another, the flag or a screen text, or leave the frame, tries places
// around its own; one that finds none is left out, the less useful first to go: the order of
// keeping is the green's centre, front and back, then the hazards nearest the player (or the tee).
class GolferLabelLayout : public platform::Component {
public:
    HoleViewState* View = nullptr;
    static constexpr float kFlagPixels = 32.0f;
    static constexpr float kGlyphPixels = 17.0f;

protected:
    void LateUpdate() override;

private:
    // The active green's outline on the ground, kept while the flag it was read for stands.
    const platform::SceneObject* _outlineFlag = nullptr;
    std::vector<platform::Vector3> _outline;
};

// Whether a label's plate is drawn: shown, and not left out by the layout.
bool LabelDrawn(const platform::ObjectRef& label);

// The hole's own hazards worth a label in the golfer's view: its bunkers' front points within
// kCorridorMetres of the line of play (tee, fairway path, green centre) or up to kPastGreenMetres
// beyond the green along its last leg.
constexpr float kCorridorMetres = 40.0f;
constexpr float kPastGreenMetres = 30.0f;
std::vector<platform::Vector3> HazardsAlongPlay(const HoleSceneInfo& hole,
                                                const platform::Vector3& greenCenter);
// Places a label at each of them under `parent` (the golfer's view's bunker labels).
void PlaceHazardLabels(HoleViewState& view, platform::SceneObject& parent,
                       const HoleSceneInfo& hole, const platform::Vector3& greenCenter);

}  // namespace golfview::position
