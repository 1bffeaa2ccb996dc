#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/SdfFont.h"

#include <memory>
#include <string>

namespace golfview {

// A distance label standing on the terrain: text on a rounded plate, the plate turning towards
// the camera.
class SceneLabel : public platform::Component {
public:
    platform::ObjectRef DistanceLabel;          // the text object
    platform::ObjectRef CameraFacingTransform;  // the part that turns to the camera; may be absent
    platform::ObjectRef ItemsParent;            // parent of the visible parts
    platform::ObjectRef Plate;

    void Show();
    void Hide();
    bool Shown() const;

    // Sets the text and fits the plate around it.
    void SetText(const std::string& text);
    const std::string& Text() const { return _text; }
    // The plate's size in metres, centred on the facing part.
    float PlateWidth() const { return _plateWidth; }
    float PlateHeight() const { return _plateHeight; }
    // Raises the facing part above its stand by that many metres (the label's point stays).
    void SetLift(float metres);

protected:
    // The facing part stays upright and turns to the main camera.
    void LateUpdate() override;

private:
    std::string _text;
    float _plateWidth = 0.0f, _plateHeight = 0.0f;
};

// Keeps the shown labels from covering each other on screen: the nearer label keeps its place,
// a farther one that would overlap it rises above it. Their points stay where they are.
class LabelSpacing : public platform::Component {
protected:
    void LateUpdate() override;
};

namespace assets {
// The distance label template: a SceneLabel whose text stands 4 m above the ground, 3 m tall
// (readable at 1280 x 720 from 150 m), white with a dark outline on a dark green plate.
// Without a font the label keeps its plate and logs nothing more.
platform::ObjectTemplate DistanceTemplate(std::shared_ptr<const platform::SdfFont> font);
// The layup marker: the same label on an orange plate over an orange ring on the ground.
platform::ObjectTemplate MarkerTemplate(std::shared_ptr<const platform::SdfFont> font);
}  // namespace assets

}  // namespace golfview
