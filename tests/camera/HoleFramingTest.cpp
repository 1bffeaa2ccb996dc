/*
 * Checks that FrameView finds a camera pose which shows a whole hole inside the free part of the
 * screen, as near as possible and with a readable green. The parameterised test hands the computed
 * field of view, offset and pitch to a real camera and follower and projects the points back to
 * pixels, so framing and camera must agree. The other tests compare results of FrameView directly:
 * one with and without the freedom to lower the pitch, one with goals that have no solution.
 */
#include "camera/FollowTarget.h"
#include "camera/HoleFraming.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace golfview {
namespace {

using platform::Vector3;

// A hole's key points, the green's outline around its last point.
struct Hole {
    // The name labels failures and also becomes part of the test's name; width and height are the
    // screen in pixels, so portrait cases have the larger height.
    const char* name;
    std::vector<Vector3> path;  // tee first
    int width, height;
};

// Twelve points 0.5236 radians (30 degrees) apart close a full ellipse, 28 wide along x and 36
// long along z, at the height of the centre.
std::vector<Vector3> GreenAround(const Vector3& c) {
    std::vector<Vector3> ring;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.5236f;
        ring.push_back(c + Vector3(14.0f * std::cos(a), 0.0f, 18.0f * std::sin(a)));
    }
    return ring;
}

class HoleFramingTest : public ::testing::TestWithParam<Hole> {};

// The pose, taken by the main camera as the hole view takes it, shows every point inside the
// safe rectangle, and no nearer pose would: some point touches its edge.
TEST_P(HoleFramingTest, TheCameraShowsEveryPointInsideTheSafeRectangle) {
    const Hole& hole = GetParam();
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "Camera", [](platform::Scene& scene) {
        scene.CreateRoot("Rig");
        auto& camera = scene.CreateRoot("MainCamera");
        camera.AddComponent<platform::Camera>().IsMain = true;
        camera.AddComponent<FollowTarget>();
    });
    engine.LoadEntryScene(0);
    FramingGoal goal;
    goal.Points = hole.path;
    goal.Green = GreenAround(hole.path.back());
    goal.Direction = hole.path.back() - hole.path.front();
    // The anchor lies 30 behind the tee on the line of play, slope included. For the downhill
    // hole, which drops 20 over a line of about 145, that puts it about 4 above the tee.
    goal.Anchor = hole.path.front() - glm::normalize(goal.Direction) * 30.0f;
    goal.Width = hole.width;
    goal.Height = hole.height;
    const float w = static_cast<float>(hole.width), h = static_cast<float>(hole.height);
    // The safe rectangle is in pixels measured from the top left. At 1280 by 720 it runs from 51.2
    // to 1228.8 across and from 86.4 to 691.2 down, which leaves more room free at the top than at
    // the bottom.
    goal.Safe = {0.04f * w, 0.12f * h, 0.96f * w, 0.96f * h};
    const std::optional<CameraFraming> framing = FrameView(goal);
    ASSERT_TRUE(framing);
    EXPECT_GE(framing->FieldOfView, goal.MinFieldOfView);
    EXPECT_LE(framing->FieldOfView, goal.MaxFieldOfView);

    platform::SceneObject* camera = engine.Find("MainCamera");
    auto* follow = camera->GetComponent<FollowTarget>();
    auto* lens = camera->GetComponent<platform::Camera>();
    follow->Target = engine.Find("Rig");
    // Field of view, offset and pitch belong together, so the three are applied before PlaceAt,
    // which poses the camera at once with what is set. The same anchor and direction as in the
    // goal are used; others would shift the picture.
    lens->FieldOfView = framing->FieldOfView;
    follow->SetFraming(framing->Offset, framing->Pitch);
    follow->PlaceAt(goal.Anchor, goal.Direction);
    // Collects the smallest gap between a projected point and an edge. Starting at infinity lets
    // the first point set it.
    float slack = INFINITY;
    std::vector<Vector3> all = goal.Points;
    all.insert(all.end(), goal.Green.begin(), goal.Green.end());
    for (const Vector3& p : all) {
        const auto s = lens->WorldToScreenPoint(p, hole.width, hole.height);
        ASSERT_TRUE(s);
        // The camera's screen y counts up from the bottom and the safe rectangle's down from the
        // top, so y is flipped before comparing.
        const float x = s->x, y = h - s->y;
        EXPECT_GE(x, goal.Safe.Left - 0.5f) << hole.name;
        EXPECT_LE(x, goal.Safe.Right + 0.5f) << hole.name;
        EXPECT_GE(y, goal.Safe.Top - 0.5f) << hole.name;
        EXPECT_LE(y, goal.Safe.Bottom + 0.5f) << hole.name;
        slack = std::min({slack, x - goal.Safe.Left, goal.Safe.Right - x, y - goal.Safe.Top,
                          goal.Safe.Bottom - y});
    }
    // A gap under one pixel means that some point touches an edge. A camera standing needlessly
    // far away would pass the checks above and fail this one.
    EXPECT_LT(slack, 1.0f) << hole.name << ": a nearer camera would show the same";
    // The green's box the framing reports is the camera's.
    const ScreenRect& g = framing->GreenBox;
    EXPECT_GT(g.Right - g.Left, 0.0f);
    EXPECT_GE(g.Top, goal.Safe.Top - 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Holes, HoleFramingTest,
    ::testing::Values(
        Hole{"straight 400 m", {{0, 0, 0}, {0, 2, 200}, {0, 5, 400}}, 1280, 720},
        Hole{"straight 400 m, portrait", {{0, 0, 0}, {0, 2, 200}, {0, 5, 400}}, 720, 1280},
        Hole{"dogleg right", {{0, 0, 0}, {10, 0, 250}, {150, 0, 380}}, 1280, 720},
        Hole{"dogleg left, portrait", {{0, 0, 0}, {-60, 0, 220}, {-20, 0, 430}}, 720, 1280},
        Hole{"short and downhill", {{0, 20, 0}, {30, 0, 140}}, 1280, 720},
        Hole{"long, heading west", {{500, 0, 0}, {250, 0, 30}, {-80, 0, 0}}, 1280, 720}),
    [](const ::testing::TestParamInfo<Hole>& param) {
        // Test names allow only letters, digits and underscores, so other characters are replaced:
        // "dogleg right" becomes dogleg_right. Two holes must not end up with the same name.
        std::string name = param.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// A long hole with a small green on a wide screen: at the usual pitch its length fills the
// height and the green stays a sliver; looking down less brings it to a readable size. A hole
// whose green is readable keeps the usual pitch.
TEST(HoleFraming, ALongHoleLooksDownLessForItsGreen) {
    // lower says whether the case expects a pitch below the usual one; the second case guards
    // against lowering the view without need.
    struct Case {
        const char* name;
        float length, greenRadius;
        bool lower;
    };
    for (const Case& c : {Case{"600 m, small green", 600.0f, 8.0f, true},
                          Case{"400 m, usual green", 400.0f, 16.0f, false}}) {
        FramingGoal goal;
        goal.Points = {{0, 0, 0}, {0, 0, c.length * 0.5f}, {0, 0, c.length}};
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 0.5236f;
            goal.Green.push_back(
                {c.greenRadius * std::cos(a), 0.0f, c.length + c.greenRadius * std::sin(a)});
        }
        goal.Direction = {0, 0, 1};
        goal.Anchor = {0, 0, -30};
        goal.Safe = {51, 120, 1229, 691};
        FramingGoal fixed = goal;
        // Raising the minimum to the usual pitch leaves FrameView no lower pitch to choose, which
        // gives the view to compare with.
        fixed.MinPitch = fixed.Pitch;
        const std::optional<CameraFraming> usual = FrameView(fixed);
        const std::optional<CameraFraming> framing = FrameView(goal);
        ASSERT_TRUE(usual && framing) << c.name;
        const ScreenRect& g = framing->GreenBox;
        EXPECT_GE(g.Right - g.Left, goal.MinGreenPixels.x) << c.name;
        EXPECT_GE(g.Bottom - g.Top, goal.MinGreenPixels.y) << c.name;
        if (c.lower) {
            // The usual view has to miss the wanted width, otherwise the lower pitch in this case
            // would prove nothing.
            EXPECT_LT(usual->GreenBox.Right - usual->GreenBox.Left, goal.MinGreenPixels.x)
                << c.name << ": the case no longer needs a lower view";
            EXPECT_LT(framing->Pitch, goal.Pitch) << c.name;
            EXPECT_GE(framing->Pitch, goal.MinPitch) << c.name;
        } else {
            // Compared for exact equality: a readable green must leave the pitch untouched, not
            // merely close.
            EXPECT_EQ(framing->Pitch, goal.Pitch) << c.name;
        }
    }
}

// The same goal is filled in step by step, so the second and third calls each fail for the one
// reason noted beside them. Callers must check the optional before using the pose.
TEST(HoleFraming, NoPoseWithoutPointsADirectionOrRoom) {
    FramingGoal goal;
    goal.Safe = {10, 10, 1270, 710};
    EXPECT_FALSE(FrameView(goal));  // no points
    goal.Points = {{0, 0, 0}, {0, 0, 300}};
    goal.Direction = {0, 5, 0};
    EXPECT_FALSE(FrameView(goal));  // straight up: no line of play
    goal.Direction = {0, 0, 1};
    goal.Safe = {700, 10, 1270, 710};  // the middle of the screen outside the room
    EXPECT_FALSE(FrameView(goal));
}

}  // namespace
}  // namespace golfview
