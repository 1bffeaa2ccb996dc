/*
 * Checks how markers and labels turn towards the main camera, keep a readable size and stay clear
 * of each other on screen. A fixture builds a small scene with one camera and two markers. Each
 * test moves the camera, runs one engine tick so that the components react, and then reads the
 * resulting transforms. The size and spacing tests project world sizes to pixels with their own
 * arithmetic instead of asking the components, so they check the result independently.
 */
#include "camera/FacingMarkers.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/render/SdfFont.h"
#include "position/SceneLabel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview {
namespace {

using platform::Vector3;

// The two markers stand on the same spot, so a difference between their angles comes from their
// components alone. The engine is declared before its scope because the scope is built from it and
// must be destroyed first.
class FacingTest : public ::testing::Test {
protected:
    FacingTest() : scope(engine) {
        engine.RegisterScene(0, "Facing", [](platform::Scene& scene) {
            scene.CreateRoot("Camera").AddComponent<platform::Camera>().IsMain = true;
            scene.CreateRoot("Tee").AddComponent<TeeboxMarker>();
            scene.CreateRoot("Look").AddComponent<LookAtCamera>();
        });
        engine.LoadEntryScene(0);
        camera = engine.Find("Camera");
        tee = engine.Find("Tee");
        look = engine.Find("Look");
        tee->GetTransform().SetPosition({10, 0, 50});
        look->GetTransform().SetPosition({10, 0, 50});
    }
    Vector3 Euler(platform::SceneObject* o) { return o->GetTransform().EulerAngles(); }

    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::SceneObject *camera, *tee, *look;
};

// The marker's forward points from the camera to the object, and yaw counts clockwise from north
// (+z). With the camera 50 south it is +z, yaw 0; with the camera 50 east it is -x, yaw 270.
TEST_F(FacingTest, ACameraDueSouthGivesYawZero) {
    camera->GetTransform().SetPosition({10, 0, 0});
    engine.Tick(0.1);
    EXPECT_NEAR(Euler(tee).y, 0.0f, 1e-3f);
    // Forward points north, away from the camera.
    EXPECT_NEAR(tee->GetTransform().Forward().z, 1.0f, 1e-5f);
    // Due east of the object the yaw is 270 (forward west, away from the camera).
    camera->GetTransform().SetPosition({60, 0, 50});
    engine.Tick(0.1);
    EXPECT_NEAR(Euler(tee).y, 270.0f, 1e-3f);
}

TEST_F(FacingTest, OnlyTheFullFacingTilts) {
    // The camera is 50 above and 50 south of both markers, so the full facing pitches by atan(50 /
    // 50) = 45 degrees, while the tee marker takes over the yaw only.
    camera->GetTransform().SetPosition(
        {10, 50, 0});  // above and to the south: looking down 45 degrees
    engine.Tick(0.1);
    EXPECT_NEAR(Euler(look).x, 45.0f, 1e-3f);
    EXPECT_NEAR(Euler(tee).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Euler(tee).y, Euler(look).y, 1e-3f);
    // Without a main camera nothing turns.
    camera->GetComponent<platform::Camera>()->IsMain = false;
    camera->GetTransform().SetPosition({60, 0, 50});
    engine.Tick(0.1);
    EXPECT_NEAR(Euler(tee).y, 0.0f, 1e-3f);
}

// The label's facing part is a transform of its own, reached through SceneLabel. The camera stands
// 30 above and 50 south of it, so a full facing would pitch by about 31 degrees; the expected 0
// shows that the plate stays upright.
TEST_F(FacingTest, LabelsTurnTheirFacingPartUpright) {
    platform::SceneObject& labels = engine.GetScene(0)->CreateRoot("Labels");
    platform::SceneObject* label = platform::Instantiate(assets::DistanceTemplate(nullptr), labels);
    label->GetTransform().SetPosition({-40, 0, 50});
    camera->GetTransform().SetPosition({-40, 30, 0});
    engine.Tick(0.1);
    const auto* facing = label->GetComponent<SceneLabel>()->CameraFacingTransform.Get();
    EXPECT_NEAR(facing->GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_NEAR(facing->GetTransform().EulerAngles().x, 0.0f, 1e-3f);
}

// The flag keeps at least 24 pixels of height at any distance, and its own size near by.
TEST_F(FacingTest, TheFlagNeverShowsSmallerThanItsPixels) {
    auto& keeps = look->AddComponent<KeepsScreenSize>();
    keeps.Height = 2.4f;
    keeps.MinPixels = 24.0f;
    engine.GetInput().SetScreenSize(1280, 720);
    // Half the vertical field of view gives the screen height in world units at a distance, 2 *
    // tangent * distance, and so the pixels a world height covers. With a 60 degree field, 2.4
    // units cover about 30 pixels at 50 and 12.5 at 120, so the second needs a scale of about 1.9.
    const float tangent =
        std::tan(glm::radians(camera->GetComponent<platform::Camera>()->FieldOfView) * 0.5f);
    for (const float distance : {5.0f, 50.0f, 120.0f, 400.0f, 2000.0f}) {
        camera->GetTransform().SetPosition({10, 0, 50 - distance});
        engine.Tick(0.1);
        const float scale = look->GetTransform().LocalScale().y;
        const float pixels = 2.4f * scale * 720.0f / (2.0f * tangent * distance);
        EXPECT_GE(pixels, 24.0f - 1e-3f) << distance;
        // The unscaled height decides the branch. Where it already reaches 24 pixels the scale
        // must be exactly 1, otherwise the object must be enlarged to 24 pixels and no further.
        if (2.4f * 720.0f / (2.0f * tangent * distance) >= 24.0f) {
            EXPECT_FLOAT_EQ(scale, 1.0f) << distance << ": near, its own size";
        } else {
            EXPECT_NEAR(pixels, 24.0f, 1e-2f) << distance << ": no larger than it must be";
        }
    }
}

// Labels that would cover each other on screen: the nearest keeps its place, the farther ones
// rise above it, their points stay; labels apart stay as they are.
TEST_F(FacingTest, LabelsDoNotCoverEachOther) {
    const auto font = platform::SdfFont::BuiltIn();
    ASSERT_TRUE(font);
    engine.GetInput().SetScreenSize(1280, 720);
    // The spacing component gets no list of labels from the test; the labels are only created in
    // the same scene afterwards.
    engine.GetScene(0)->CreateRoot("Spacing").AddComponent<LabelSpacing>();
    platform::SceneObject& parent = engine.GetScene(0)->CreateRoot("Labels");
    auto make = [&](Vector3 at) {
        auto* label = platform::Instantiate(assets::DistanceTemplate(font), parent)
                          ->GetComponent<SceneLabel>();
        label->Owner().GetTransform().SetPosition(at);
        label->SetText("388y");
        return label;
    };
    camera->GetTransform().SetPosition({0, 20, 0});
    camera->GetTransform().SetEulerAngles({3, 0, 0});
    // Front, centre and back of a green 400 m away, and one far to the side.
    SceneLabel* front = make({0, 0, 390});
    SceneLabel* center = make({1, 0, 400});
    SceneLabel* back = make({-1, 0, 410});
    SceneLabel* aside = make({150, 0, 400});
    engine.Tick(0.1);
    const platform::Transform& eye = camera->GetTransform();
    // The focal length in pixels for a 720 pixel high screen; 30 degrees is half of a 60 degree
    // field, so this relies on the camera having that field of view.
    const float focal = 720.0f / (2.0f * std::tan(glm::radians(30.0f)));
    struct Rect {
        float x, y, w, h;
    };
    // Projects the plate onto the camera's right and up axes, in pixels from the screen's centre.
    // w and h are half sizes, so two plates overlap when their centres are closer than the summed
    // half sizes on both axes at once.
    auto rect = [&](SceneLabel* l) {
        const Vector3 v =
            l->CameraFacingTransform.Get()->GetTransform().Position() - eye.Position();
        const float depth = glm::dot(v, eye.Forward());
        const float s = focal / depth;
        return Rect{glm::dot(v, eye.Right()) * s, glm::dot(v, eye.Up()) * s,
                    l->PlateWidth() * 0.5f * s, l->PlateHeight() * 0.5f * s};
    };
    SceneLabel* all[] = {front, center, back, aside};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const Rect a = rect(all[i]), b = rect(all[j]);
            EXPECT_FALSE(std::abs(a.x - b.x) < a.w + b.w && std::abs(a.y - b.y) < a.h + b.h)
                << i << " and " << j << " overlap";
        }
    }
    // The lift is the local height of the facing part above the label's own object, so raising a
    // plate leaves the measured point where it was.
    auto lift = [](SceneLabel* l) {
        return l->CameraFacingTransform.Get()->GetTransform().LocalPosition().y;
    };
    EXPECT_FLOAT_EQ(lift(front), lift(aside)) << "the nearest and the one apart stay";
    // Depths of 390, 400 and 410 set the stacking order, so the lifts must grow from front to
    // back.
    EXPECT_GT(lift(center), lift(front));
    EXPECT_GT(lift(back), lift(center));
    EXPECT_EQ(back->Owner().GetTransform().Position(), Vector3(-1, 0, 410)) << "its point stays";
}

}  // namespace
}  // namespace golfview
