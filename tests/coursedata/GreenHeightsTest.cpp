/*
 * Checks the slope fitted to a green's height grid, the choice of grid for a hole, and the reading
 * of the JSON that holds the grids. The slope tests build a synthetic green with a known tilt and
 * expect the fit to return that tilt, with misleading heights around it to show that nodes outside
 * the outline are ignored. Where no slope can be given the result carries a reason in words,
 * whereas an unusable file throws GreenHeightsError with the file's name in the message.
 */
#include "coursedata/GreenHeights.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace golfview {
namespace {

using ::testing::HasSubstr;

constexpr double kDegrees = std::numbers::pi / 180.0;

// A 40 x 40 m grid at 51 degrees north whose heights fall `percent` towards `fall` inside a
// 20 m square in its middle, and stand 5 m higher, at random-looking heights, outside it.
struct TiltedGreen {
    GreenHeightGrid Grid;
    ShapeFileRecord Outline;

    TiltedGreen(double percent, double fall) {
        Grid.Hole = 3;
        Grid.OriginLon = 5.4;
        Grid.OriginLat = 51.0;
        // 41 nodes span 40 intervals. Heights are appended row by row, so node (c, r) is at index
        // r * Columns + c.
        Grid.Columns = Grid.Rows = 41;
        for (int r = 0; r < Grid.Rows; ++r) {
            for (int c = 0; c < Grid.Columns; ++c) {
                // Both bounds are included, which gives 21 nodes a side and the 21 * 21 the fit
                // must report.
                const bool inside = c >= 10 && c <= 30 && r >= 10 && r <= 30;
                // The fall is a compass bearing: 0 runs along the rows' northward axis, 90 along
                // the columns' eastward one. At 2 percent towards 90, ten columns east lie 20.0 -
                // 0.02 * 10 = 19.8 where column 0 would be 20.0.
                const double along = c * std::sin(fall * kDegrees) + r * std::cos(fall * kDegrees);
                Grid.Heights.emplace_back(static_cast<float>(
                    inside ? 20.0 - percent / 100.0 * along : 25.0 + (c * 7919 + r * 104729) % 13));
            }
        }
        // The outline half a metre outside the square's edge nodes.
        const double east = Grid.Metres(Grid.OriginLon + 1.0, Grid.OriginLat).first;
        // One degree is converted to metres in each direction, and dividing by that turns the
        // ring's metre offsets back into degrees. The half-metre offsets keep every node clear of
        // the outline's edge.
        const double north = Grid.Metres(Grid.OriginLon, Grid.OriginLat + 1.0).second;
        ShapePart ring;
        for (const auto& [c, r] : {std::pair(9.5, 9.5), std::pair(9.5, 30.5), std::pair(30.5, 30.5),
                                   std::pair(30.5, 9.5), std::pair(9.5, 9.5)}) {
            ring.Points.push_back({Grid.OriginLon + c / east, Grid.OriginLat + r / north, 0.0});
        }
        Outline.Parts.push_back(ring);
    }
};

TEST(GreenHeightsTest, FitsThePlaneOfTheNodesInsideTheOutlineOnly) {
    // Each fall direction's quadrant, and a level green.
    for (const auto& [percent, fall] : {std::pair(2.0, 120.0), std::pair(2.0, 300.0),
                                        std::pair(3.5, 10.0), std::pair(1.0, 225.0)}) {
        const TiltedGreen green(percent, fall);
        const GreenSlope slope = FitGreenPlane(green.Grid, &green.Outline);
        ASSERT_TRUE(slope.Available) << slope.Reason;
        EXPECT_NEAR(slope.Percent, percent, 1e-3) << fall;
        EXPECT_NEAR(slope.FallDirection, fall, 1e-2) << percent;
        EXPECT_EQ(slope.Nodes, 21 * 21);
    }
    const TiltedGreen level(0.0, 0.0);
    // Only the percentage is checked, as a level plane has no fall direction.
    EXPECT_NEAR(FitGreenPlane(level.Grid, &level.Outline).Percent, 0.0, 1e-6);
}

TEST(GreenHeightsTest, PicksTheHolesGridAndSaysWhyThereIsNone) {
    const TiltedGreen green(2.0, 90.0);
    GreenHeights heights;
    heights.SourceCellMetres = 1.0;
    heights.Greens.push_back(green.Grid);
    EXPECT_TRUE(GreenSlopeOf(heights, "", 3, &green.Outline).Available);
    EXPECT_EQ(GreenSlopeOf(heights, "", 4, &green.Outline).Reason,
              "no fine elevation for this green");
    // The grid of hole 3 lies elsewhere than this green.
    ShapeFileRecord away = green.Outline;
    // 0.01 degrees of longitude is about 700 m at this latitude, far off the 40 m grid, so a
    // matching hole number alone is not enough.
    for (ShapePoint& p : away.Parts.front().Points) p.x += 0.01;
    EXPECT_EQ(GreenSlopeOf(heights, "", 3, &away).Reason, "no fine elevation for this green");
    heights.SourceCellMetres = 30.0;
    EXPECT_EQ(GreenSlopeOf(heights, "", 3, &green.Outline).Reason,
              "elevation spacing 30 m is coarser than the 2 m a green's slope needs");
    EXPECT_THAT(GreenSlopeOf(std::nullopt, "", 3, &green.Outline).Reason,
                HasSubstr("no fine elevation for this course"));
    // The given file error wins over the other reasons: the spacing is still 30 m and the outline
    // is null, yet the text comes back unchanged.
    EXPECT_EQ(GreenSlopeOf(heights, "x.json cannot be used", 3, nullptr).Reason,
              "x.json cannot be used");
}

TEST(GreenHeightsTest, RefusesAFileItCannotUseNamingIt) {
    // The object is left open so that each case can close it with its own heights.
    const std::string green =
        R"({"hole": 2, "origin": [5.4, 51.0], "spacing": 1, "columns": 2, "rows": 2, )";
    const GreenHeights read = ParseGreenHeights(
        R"({"sourceCellMetres": 1, "greens": [)" + green + R"("heights": [1, 2, null, 4]}]})",
        "g.json");
    ASSERT_EQ(read.Greens.size(), 1u);
    // A null keeps its place as a node without a height, so the 4 after it stays at index 3.
    EXPECT_FALSE(read.Greens[0].Heights[2].has_value());
    EXPECT_EQ(read.Greens[0].Heights[3], 4.0f);
    // The cases run from broken JSON through missing members to bad heights: three values for 2 x
    // 2 nodes, 1e999, which is beyond a double's range, and a quoted "4", reported as height 3
    // because heights are counted from 0.
    for (const auto& [text, why] : std::initializer_list<std::pair<std::string, std::string>>{
             {"[", "g.json cannot be used"},
             {R"({"greens": []})", "no \"sourceCellMetres\""},
             {R"({"sourceCellMetres": 1, "greens": [)" + green + R"("heights": [1, 2, 3]}]})",
              "heights are not a list of columns x rows = 4"},
             {R"({"sourceCellMetres": 1, "greens": [)" + green +
                  R"("heights": [1, 2, 3, 1e999]}]})",
              "g.json cannot be used"},
             {R"({"sourceCellMetres": 1, "greens": [)" + green + R"("heights": [1, 2, 3, "4"]}]})",
              "height 3 is not a number"},
             {R"({"sourceCellMetres": 1, "greens": [{"hole": 2}]})", "has no \"origin\""}}) {
        try {
            ParseGreenHeights(text, "g.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const GreenHeightsError& e) {
            EXPECT_THAT(e.what(), HasSubstr("g.json cannot be used")) << text;
            EXPECT_THAT(e.what(), HasSubstr(why)) << text;
        }
    }
}

}  // namespace
}  // namespace golfview
