// The golfer's view: the camera framed on the whole hole from behind its tee (or from behind the
// player), and on the green at the end of a fly-over.
#include "camera/FollowTarget.h"
#include "camera/HoleFraming.h"
#include "camera/MovementController.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "holeview/TopTexts.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "position/DistanceLabels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace golfview {

using platform::Vector3;

namespace {

// Looking down less flattens the hole; more shows a long hole's green as a sliver. Framing
// then chooses the field of view and the distance.
constexpr float kGolferPitch = 20.0f;
// The flag stands above the green's outline: room for it below the screen texts.
constexpr float kFlagRoom = 36.0f;
// A fly-over ends looking down on the green from nearer.
constexpr float kGreenPitch = 30.0f;
constexpr float kNearClip = 0.3f, kFarClip = 3000.0f;

Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

}  // namespace

std::vector<Vector3> CourseTerrainLoader::GreenOutline() const {
    std::vector<Vector3> outline;
    const HoleShapeInfo* shapes = ShownHoleShapes();
    const ShapeFileRecord* green = shapes ? GetActiveGreenRecord(*shapes) : nullptr;
    if (green == nullptr || green->Parts.empty() || !CourseShapes) return outline;
    for (const ShapePoint& q : green->Parts.front().Points) {
        Vector3 p = ProjectionHelper::GroundPosition(q, CourseShapes->BasePoint);
        p.y = GetTerrainHeight(p, HoleTerrain);
        outline.push_back(p);
    }
    return outline;
}

void CourseTerrainLoader::ShowTopTexts() {
    auto set = [](const platform::ObjectRef& ref, const std::string& text) {
        platform::SceneObject* o = ref.Get();
        if (auto* ui = o ? o->GetComponent<platform::UiText>() : nullptr) ui->Text = text;
    };
    const HoleCard* card = Card ? Card->Hole(ShownHoleNumber) : nullptr;
    set(HoleNoLabel, card && card->Par
                         ? fmt::format("Hole {} \u00b7 Par {}", _holeNoLabelText, *card->Par)
                         : "Hole " + _holeNoLabelText);
    const std::optional<float> length = position::HoleLength(*this);
    const std::string lengthText =
        length ? position::DistanceText(*length, DisplayUnit(Preferences.get())) : "";
    set(HoleLengthLabel, lengthText.empty() ? "" : "Length " + lengthText);
    platform::SceneObject* layout = TopTexts.Get();
    if (auto* row = layout ? layout->GetComponent<GolferTopTexts>() : nullptr) row->Arrange();
}

void CourseTerrainLoader::FrameGolferView(const std::optional<Vector3>& player) {
    MovementController* rig = MovementController::Instance();
    const HoleSceneInfo* scene = ShownHoleScene();
    platform::Camera* lens = platform::Camera::Main(GetEngine());
    FollowTarget* follow = lens ? lens->Owner().GetComponent<FollowTarget>() : nullptr;
    if (rig == nullptr || scene == nullptr || follow == nullptr || !CourseShapes) return;
    const GeoFrame& base = CourseShapes->BasePoint;
    Vector3 green = GetActiveGreenCenter(*scene, base);
    green.y = GetTerrainHeight(green, HoleTerrain);
    Vector3 from = player ? *player : scene->TeeCenterPoint;
    from.y = GetTerrainHeight(from, HoleTerrain);

    FramingGoal goal;
    goal.Points.push_back(from);
    // From the tee every bend of the hole is in the picture; from the player what is left of it.
    const float reach = glm::length(Flat(green - from));
    if (scene->FairwayPathPoints) {
        for (Vector3 p : *scene->FairwayPathPoints) {
            if (player && !(glm::length(Flat(green - p)) < reach)) continue;
            p.y = GetTerrainHeight(p, HoleTerrain);
            goal.Points.push_back(p);
        }
    }
    goal.Green = GreenOutline();
    if (goal.Green.empty()) goal.Points.push_back(green);
    goal.Anchor = rig->Owner().GetTransform().Position();
    goal.Direction = Flat(green - from);
    const platform::Input& input = GetEngine().GetInput();
    goal.Width = input.ScreenWidth();
    goal.Height = input.ScreenHeight();
    goal.Safe = FreeScreenArea(GetEngine(), goal.Width, goal.Height);
    goal.Safe.Top += kFlagRoom;
    goal.Pitch = kGolferPitch;
    const std::optional<CameraFraming> framing = FrameView(goal);
    if (!framing) return;
    follow->SetFraming(framing->Offset, framing->Pitch);
    lens->FieldOfView = framing->FieldOfView;
    // From far back the depth buffer keeps the ground apart from the land beyond it only with
    // the near plane pushed out too.
    lens->NearClip = std::max(kNearClip, 0.4f * framing->NearestDepth);
    // The narrowest views stand farther back than the scene's far plane: the land beyond the
    // green stays in the picture.
    lens->FarClip = std::max(kFarClip, 2.0f * framing->FarthestDepth);
    if (!player) follow->PlaceAt(goal.Anchor, goal.Direction);
    if (player) follow->Follow();
    _framedScreen = std::pair{goal.Width, goal.Height};
    _framedPlayer = player;
}

void CourseTerrainLoader::RefitGolferViewToScreen() {
    if (!GolferView || !_framedScreen) return;
    const platform::Input& input = GetEngine().GetInput();
    if (*_framedScreen == std::pair{input.ScreenWidth(), input.ScreenHeight()}) return;
    const MovementController* rig = MovementController::Instance();
    if (rig == nullptr || rig->Flying()) return;
    FrameGolferView(_framedPlayer);
}

bool CourseTerrainLoader::FrameGreenAfterFlight() {
    MovementController* rig = MovementController::Instance();
    const HoleSceneInfo* scene = ShownHoleScene();
    platform::Camera* lens = platform::Camera::Main(GetEngine());
    FollowTarget* follow = lens ? lens->Owner().GetComponent<FollowTarget>() : nullptr;
    if (rig == nullptr || scene == nullptr || follow == nullptr || !CourseShapes) return false;
    Vector3 green = GetActiveGreenCenter(*scene, CourseShapes->BasePoint);
    green.y = GetTerrainHeight(green, HoleTerrain);
    FramingGoal goal;
    goal.Green = GreenOutline();
    goal.Points = goal.Green.empty() ? std::vector<Vector3>{green} : goal.Green;
    goal.Anchor = rig->Owner().GetTransform().Position();
    goal.Direction = Flat(rig->Owner().GetTransform().Forward());
    const platform::Input& input = GetEngine().GetInput();
    goal.Width = input.ScreenWidth();
    goal.Height = input.ScreenHeight();
    // The green in the middle of the picture, some two fifths of its width (less only when it
    // would otherwise pass three fifths of its height).
    const float w = static_cast<float>(goal.Width), h = static_cast<float>(goal.Height);
    goal.Safe = {0.3f * w, 0.2f * h, 0.7f * w, 0.8f * h};
    goal.Pitch = kGreenPitch;
    goal.MinFieldOfView = goal.MaxFieldOfView = lens->FieldOfView;
    const std::optional<CameraFraming> framing = FrameView(goal);
    if (!framing) return false;
    follow->GlideToFraming(framing->Offset, framing->Pitch, 2.0f);
    _framedScreen.reset();
    return true;
}

}  // namespace golfview
