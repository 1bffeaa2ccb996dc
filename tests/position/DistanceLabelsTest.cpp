/*
 * These tests check the text of distance labels and which green counts as active. Text formatting
 * is tested directly on static functions, while the others write a course, load a hole through the
 * controller and wait for that load before reading the loader. From there they move the measured
 * position or the pin preferences and look at the result without loading again.
 */
#include "coursedata/CourseShapeInfo.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/Hole3DViewController.h"
#include "position/SceneLabel.h"
#include "support/HoleViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace golfview {
namespace {

using platform::Vector3;
using ::testing::EndsWith;
using testing::HoleViewTest;

// The distance is given in the unit beside it; text is the expected label in that unit and feet
// the expected label after conversion.
struct TextCase {
    float distance;
    DistanceUnitType unit;
    const char* text;
    const char* feet;
};

TEST(LabelTextTest, RoundsHalfToEvenInTheDisplayUnit) {
    // Halves go to the even neighbour: 150.5 gives 150, 151.5 gives 152 and 2.5 gives 2. Feet come
    // from the unrounded distance: 150.5 yards is 451.5 feet, hence 452, where the rounded 150
    // would have given 450.
    const TextCase cases[] = {
        {150.5f, DistanceUnitType::Yard, "150y", "452ft"},
        {151.5f, DistanceUnitType::Yard, "152y", "454ft"},
        {0.4f, DistanceUnitType::Meter, "0m", "1ft"},
        {10.0f, DistanceUnitType::Meter, "10m", "33ft"},
        {29.9f, DistanceUnitType::Yard, "30y", "90ft"},
        {2.5f, DistanceUnitType::Meter, "2m", "8ft"},
        // From damaged coordinates: no number rather than "-9223372036854775808y".
        {std::nanf(""), DistanceUnitType::Yard, "", ""},
        {HUGE_VALF, DistanceUnitType::Meter, "", ""},
        {3e18f, DistanceUnitType::Yard, "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(CourseTerrainLoader::DistanceText(c.distance, c.unit), c.text);
        EXPECT_EQ(CourseTerrainLoader::FeetText(c.distance, c.unit), c.feet);
    }
}

TEST_F(HoleViewTest, NearTheGreenTheLabelsSwitchToFeetButBunkersDoNot) {
    WriteCourse(4);
    for (const auto& [unit, suffix] : {std::pair{1, "y"}, std::pair{2, "m"}}) {
        SCOPED_TRACE(unit);
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        // Fetched in every pass, after the load has finished, so that the labels and the base
        // point used below belong to the current unit.
        CourseTerrainLoader& loader = Loader();
        ASSERT_NE(loader.GreenFrontLabel(), nullptr);
        const Vector3 front = loader.GreenFrontLabel()->Owner().GetTransform().Position();
        const GeoFrame& base = loader.CourseShapeData()->BasePoint;

        // Five units short of the green's front the front label is hidden, and the back and target
        // labels read in feet, while bunker labels keep the display unit. The second call, from
        // 150 units, shows that this is undone and not a one-way switch.
        loader.UpdateSceneLabelDistance(front + Vector3(0.0f, 0.0f, -5.0f), base);
        EXPECT_FALSE(loader.GreenFrontLabel()->Shown());
        EXPECT_THAT(loader.GreenBackLabel()->Text(), EndsWith("ft"));
        EXPECT_THAT(TargetText(), EndsWith("ft"));
        for (SceneLabel* bunker : loader.BunkerLabels())
            EXPECT_THAT(bunker->Text(), EndsWith(suffix));

        // Far away again: the front label returns in the display unit.
        loader.UpdateSceneLabelDistance(front + Vector3(0.0f, 0.0f, -150.0f), base);
        EXPECT_TRUE(loader.GreenFrontLabel()->Shown());
        EXPECT_THAT(loader.GreenFrontLabel()->Text(), EndsWith(suffix));
        EXPECT_THAT(loader.GreenBackLabel()->Text(), EndsWith(suffix));
    }
}

TEST_F(HoleViewTest, AnUnsetOrUnknownUnitReadsAsYards) {
    WriteCourse(2);
    std::map<int, std::string> texts;
    // Unit 1 is the yard reference, 0 and 7 are the unset and unknown values, and 2 is metres. The
    // hole is the same in each pass, so texts can differ only through the unit.
    for (int unit : {1, 0, 7, 2}) {
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        ASSERT_NE(Loader().GreenBackLabel(), nullptr);
        texts[unit] = Loader().GreenBackLabel()->Text();
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[7], texts[1]);
    EXPECT_THAT(texts[2], EndsWith("m"));
    // stoi reads the leading digits and stops at the unit suffix, so the labels can be compared as
    // numbers.
    EXPECT_GT(std::stoi(texts[1]), std::stoi(texts[2]));  // a yard is shorter than a metre
}

TEST_F(HoleViewTest, ThePinChoosesTheSecondGreenOnlyWhenInsideIt) {
    WriteCourse(18);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    CourseTerrainLoader& loader = Loader();
    const HoleShapeInfo* twoGreens = nullptr;
    // The search doesn't stop at the first match, so the last hole visited with two or more greens
    // is used.
    for (const auto& [n, hole] : loader.CourseShapeData()->HoleItems) {
        if (hole.GreenShapeRecords && hole.GreenShapeRecords->size() >= 2) twoGreens = &hole;
    }
    ASSERT_NE(twoGreens, nullptr) << "the generator makes some holes with a second green";
    const ShapeFileRecord& first = *twoGreens->GreenShapeRecords->at(0);
    const ShapeFileRecord& second = *twoGreens->GreenShapeRecords->at(1);
    // The mean of the first part's vertices, with x as longitude and y as latitude. It needs at
    // least one point, and it serves as a pin inside the green only if the outline surrounds its
    // own mean.
    auto center = [](const ShapeFileRecord& r) {
        ShapePoint c{0, 0, 0};
        for (const ShapePoint& p : r.Parts.front().Points) c.x += p.x, c.y += p.y;
        c.x /= r.Parts.front().Points.size(), c.y /= r.Parts.front().Points.size();
        return c;
    };
    const ShapePoint inSecond = center(second);
    // A pin inside the second green selects it. A pin in the first green, at 0, 0 or on the far
    // side of the globe falls back to the first.
    struct Case {
        double latitude, longitude;
        const ShapeFileRecord* expected;
    } cases[] = {{inSecond.y, inSecond.x, &second},
                 {center(first).y, center(first).x, &first},
                 {0.0, 0.0, &first},
                 {-inSecond.y, -inSecond.x, &first}};
    for (const Case& c : cases) {
        loader.Preferences->PinLatitude = c.latitude;
        loader.Preferences->PinLongitude = c.longitude;
        // The comparison is by address, so the result must be the hole's own record and not an
        // equal copy. The preferences are changed in place, so the choice has to follow them on
        // each call.
        EXPECT_EQ(loader.GetActiveGreenRecord(*twoGreens), c.expected)
            << c.latitude << ", " << c.longitude;
    }
}

}  // namespace
}  // namespace golfview
