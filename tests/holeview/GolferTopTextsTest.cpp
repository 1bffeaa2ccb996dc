/*
 * Checks the golfer's view's top row in two ways: the layout function alone on given text widths,
 * with no viewer, and the texts that a loaded hole really shows. The loading tests write a course,
 * put a course.json scorecard beside it, load a hole and read the labels back from the scene by
 * name; the card must lie in the folder before the load. A last fixture, without the golfer
 * setting, checks that a damaged card there leaves no trace.
 */
#include "holeview/CourseTerrainLoader.h"
#include "holeview/TopTexts.h"
#include "host/Hole3DViewController.h"
#include "platform/ui/Ui.h"
#include "support/HoleViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace golfview {
namespace {

using ::testing::HasSubstr;
using testing::HoleViewTest;

// The row's boxes as LayOutTopRow places texts of these widths: inside the screen's margins,
// clear of each other, the distance in the middle where there is room.
TEST(TopRowTest, KeepsTheTextsInsideTheFrameAndApart) {
    // Widths are the hole's text, the distance and the length, in pixels. On 720 the margins are
    // 28.8: a hole text of 290 ends at 318.8, past the 310 where a centred distance of 100 would
    // begin. A length of 300 begins at 391.2 or before, while that distance would run to 410. On
    // 480 the three need 510 of the 441.6 between the margins, so the length goes under.
    const struct {
        int width, height;
        TopRowWidths widths;
        bool lengthUnder;    // the length has no room beside the distance
        bool targetCentred;  // the distance stays in the middle
    } cases[] = {
        {1280, 720, {170, 70, 160}, false, true},
        {720, 1280, {170, 70, 160}, false, true},
        {720, 1280, {290, 100, 200}, false, false},  // pushed right of the hole's text
        {720, 1280, {200, 100, 300}, false, false},  // pulled left by the length
        {480, 800, {240, 90, 180}, true, false},
        {1280, 720, {170, 70, 0}, false, true},  // no length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.widths.Hole);
        const TopRowAnchors at = LayOutTopRow(c.width, c.height, c.widths);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        struct Box {
            float x0, y0, x1, y1;
        };
        // Anchors are fractions of the screen and mark a text's centre, with y growing downward,
        // so half the width and half the line height go to each side.
        auto box = [&](platform::Vector2 a, float width) {
            return Box{a.x * w - 0.5f * width, a.y * h - 0.5f * c.widths.Line,
                       a.x * w + 0.5f * width, a.y * h + 0.5f * c.widths.Line};
        };
        std::vector<Box> boxes{box(at.Hole, c.widths.Hole), box(at.Target, c.widths.Target)};
        if (c.widths.Length > 0) boxes.push_back(box(at.Length, c.widths.Length));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(boxes[i].x0, 0.04f * w - 0.01f) << i;
            EXPECT_LE(boxes[i].x1, 0.96f * w + 0.01f) << i;
            EXPECT_GE(boxes[i].y0, 0.0f) << i;
            for (std::size_t j = 0; j < i; ++j) {
                // Touching edges count as apart; two boxes meet only when they overlap in both
                // directions.
                const bool apart = boxes[i].x0 >= boxes[j].x1 || boxes[j].x0 >= boxes[i].x1 ||
                                   boxes[i].y0 >= boxes[j].y1 || boxes[j].y0 >= boxes[i].y1;
                EXPECT_TRUE(apart) << i << " meets " << j;
            }
        }
        EXPECT_FLOAT_EQ(boxes[0].x0, 0.04f * w);
        EXPECT_EQ(std::abs(at.Target.x - 0.5f) < 1e-4f, c.targetCentred);
        if (c.widths.Length > 0) {
            EXPECT_EQ(at.Length.y > at.Target.y, c.lengthUnder);
        }
    }
}

class GolferTopTextsTest : public HoleViewTest {
protected:
    // Config is static because it runs for the base class's argument, before this object's own
    // part exists.
    GolferTopTextsTest() : HoleViewTest(Config(true)) {}
    static ViewerConfig Config(bool golferView) {
        ViewerConfig config;
        config.GolferView = golferView;
        return config;
    }
    void WriteCard(const std::string& text) {
        std::ofstream(std::filesystem::path(folder) / "course.json") << text;
    }
    // The first object of that name in the loaded scenes counts. A missing object and one without
    // a text both give "(none)", so a comparison fails with that word rather than on a null
    // pointer.
    std::string Shown(const char* name) {
        const platform::SceneObject* o = nullptr;
        for (platform::Scene* scene : viewer.GetEngine().LoadedScenes()) {
            if ((o = scene->Find(name)) != nullptr) break;
        }
        const auto* text = o ? o->GetComponent<platform::UiText>() : nullptr;
        return text ? text->Text : "(none)";
    }
    // The calls are cleared so that the wait is for this load's answer and not one heard before; a
    // test can therefore load several times in one viewer. The extra text starts with a comma
    // because it adds a member to the JSON.
    void Load(int hole, int unit) {
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(hole, R"(, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
    }
};

// Hole 1 has both lengths, hole 2 metres only and no par, hole 3 a par and no length, so each way
// of filling a label has its hole.
constexpr const char* kCard = R"({"version": 1, "course": {"name": "Test", "id": "t"}, "holes": [
  {"hole": 1, "par": 4, "handicap": 3, "name": null, "lengthMetres": 352.1, "lengthYards": 385.1,
   "tees": []},
  {"hole": 2, "par": null, "handicap": null, "name": null, "lengthMetres": 140.0,
   "lengthYards": null, "tees": []},
  {"hole": 3, "par": 5, "handicap": null, "name": null, "lengthMetres": null,
   "lengthYards": null, "tees": []}]})";

TEST_F(GolferTopTextsTest, ShowTheParAndTheScorecardLengthInTheLabelsUnit) {
    WriteCourse(4);
    WriteCard(kCard);
    const struct {
        int hole, unit;  // 1 yards, 2 metres
        const char* holeText;
        const char* length;
    } cases[] = {
        {1, 1, "Hole 1 \u00b7 Par 4", "Length 385y"},
        {1, 2, "Hole 1 \u00b7 Par 4", "Length 352m"},
        {2, 1, "Hole 2", "Length 153y"},  // metres only on the card: 140 m
        {2, 2, "Hole 2", "Length 140m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hole " << c.hole << " unit " << c.unit);
        Load(c.hole, c.unit);
        EXPECT_EQ(Shown("HoleNoLabel"), c.holeText);
        EXPECT_EQ(Shown("HoleLengthLabel"), c.length);
        EXPECT_THAT(TargetText(), ::testing::EndsWith(c.unit == 1 ? "y" : "m"));
    }
    EXPECT_FALSE(log.Contains("course.json"));
}

// Without a length on the card the hole is measured along its fairway path, which is no shorter
// than the straight way to the green centre that the target text gives; in the new unit after a
// settings change.
TEST_F(GolferTopTextsTest, WithoutACardLengthTheHoleIsMeasuredAlongItsPath) {
    WriteCourse(4);
    WriteCard(kCard);
    Load(3, 1);
    EXPECT_EQ(Shown("HoleNoLabel"), "Hole 3 \u00b7 Par 5");
    const std::string yards = Shown("HoleLengthLabel");
    ASSERT_THAT(yards, ::testing::MatchesRegex("Length [0-9]+y"));
    const int length = std::stoi(yards.substr(7));
    const int target = std::stoi(TargetText());
    EXPECT_GE(length, target);
    EXPECT_LT(length, target * 3 / 2);

    viewer.Controller().UpdateSettings(R"({"DistanceUnit": 2})");
    viewer.Tick(1.0 / 60.0);
    const std::string metres = Shown("HoleLengthLabel");
    ASSERT_THAT(metres, ::testing::MatchesRegex("Length [0-9]+m"));
    // Both labels are whole numbers: half a yard (0.46 m) plus half a metre still keeps them
    // within 1 m of each other.
    EXPECT_NEAR(std::stoi(metres.substr(7)), length / 1.09361, 1.0);
}

TEST_F(GolferTopTextsTest, ADamagedCardIsOneLogLineAndTheHoleShowsAsWithoutOne) {
    WriteCourse(4);
    // Well-formed JSON with a text where the par's number belongs: the length must then come from
    // the course, as without a card.
    WriteCard(R"({"version": 1, "holes": [{"hole": 1, "par": "four"}]})");
    Load(1, 1);
    EXPECT_EQ(Shown("HoleNoLabel"), "Hole 1");
    EXPECT_THAT(Shown("HoleLengthLabel"), ::testing::MatchesRegex("Length [0-9]+y"));
    int lines = 0;
    for (const std::string& line : log.Lines()) lines += line.find("course.json") != line.npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains((std::filesystem::path(folder) / "course.json").string()));
}

class DescribedTopTextsTest : public HoleViewTest {};

TEST_F(DescribedTopTextsTest, WithTheSettingOffTheCardIsNotRead) {
    WriteCourse(2);
    // Not even JSON: the damaged card above left a log line, so a log without the file's name
    // shows that nothing read this one.
    std::ofstream(std::filesystem::path(folder) / "course.json") << "{ damaged";
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    CourseTerrainLoader& loader = Loader();
    ASSERT_NE(loader.HoleNoLabel.Get(), nullptr);
    EXPECT_EQ(loader.HoleNoLabel.Get()->GetComponent<platform::UiText>()->Text, "Hole 1");
    EXPECT_EQ(loader.HoleLengthLabel.Get(), nullptr);
    EXPECT_FALSE(log.Contains("course.json"));
}

}  // namespace
}  // namespace golfview
