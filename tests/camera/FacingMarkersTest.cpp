#include "camera/FacingMarkers.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "position/SceneLabel.h"

#include <gtest/gtest.h>

namespace golfview {
namespace {

using platform::Vector3;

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

}  // namespace
}  // namespace golfview
