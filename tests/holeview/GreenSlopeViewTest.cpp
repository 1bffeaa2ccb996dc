/*
 * Runs the green slope's two functions on hand-made values: the arrows from a grid whose falls are
 * known, with and without an outline, and the one line of text from a slope or from the reason
 * there is none. No viewer or file takes part, so the expected directions and percents follow from
 * the grid's formula alone.
 */
#include "holeview/GreenSlopeView.h"

#include <gtest/gtest.h>

namespace golfview {
namespace {

// A 30 x 30 m grid that falls 2 % to the east on its west half and 3 % to the north on its
// east half: the arrows follow each half's own fall line.
GreenHeightGrid TwoTiers() {
    // 31 points a side make 30 intervals, stored row by row from the south, each row from the
    // west. Column 15 lies at 9.7 m all along; the east half starts level with it at row 0 and is
    // down to 8.8 m at row 30, which leaves a step of 0.9 m there.
    GreenHeightGrid grid;
    grid.Hole = 1;
    grid.OriginLon = 5.4;
    grid.OriginLat = 51.0;
    grid.Columns = grid.Rows = 31;
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c) {
            grid.Heights.emplace_back(
                static_cast<float>(c <= 15 ? 10.0 - 0.02 * c : 10.0 - 0.3 - 0.03 * r));
        }
    }
    return grid;
}

TEST(GreenSlopeViewTest, ArrowsFollowTheLocalFallLineInsideTheOutline) {
    const GreenHeightGrid grid = TwoTiers();
    const std::vector<SlopeArrow> all = GreenSlopeArrows(grid, nullptr);
    ASSERT_FALSE(all.empty());
    int west = 0, east = 0;
    for (const SlopeArrow& a : all) {
        const double column = grid.Metres(a.Lon, a.Lat).first;
        // Arrows whose window straddles the step see both: only the clear ones are checked.
        if (column <= 12.5) {
            ++west;
            // Directions are compass degrees of the way down: 90 is east, 0 is north.
            EXPECT_NEAR(a.FallDirection, 90.0, 0.5);
            EXPECT_NEAR(a.Percent, 2.0, 0.05);
        } else if (column >= 18.5) {
            ++east;
            EXPECT_NEAR(a.FallDirection, 0.0, 0.5);
            EXPECT_NEAR(a.Percent, 3.0, 0.05);
        }
    }
    EXPECT_GT(west, 3);
    EXPECT_GT(east, 3);
    // Inside an outline round the west half only, no arrow stands in the east.
    ShapeFileRecord outline;
    ShapePart ring;
    // Metres gives east and north from the grid's origin, so a point one degree off yields the
    // metres in a degree, and dividing by them turns the ring's corners back into degrees.
    const double east0 = grid.Metres(grid.OriginLon + 1.0, grid.OriginLat).first;
    const double north0 = grid.Metres(grid.OriginLon, grid.OriginLat + 1.0).second;
    // Clockwise and closed on its first point, as a shapefile's outer ring is; it ends at 12 m,
    // short of the step.
    for (const auto& [e, n] : {std::pair(0.0, 0.0), std::pair(0.0, 30.0), std::pair(12.0, 30.0),
                               std::pair(12.0, 0.0), std::pair(0.0, 0.0)}) {
        ring.Points.push_back({grid.OriginLon + e / east0, grid.OriginLat + n / north0, 0.0});
    }
    outline.Parts.push_back(ring);
    const std::vector<SlopeArrow> inside = GreenSlopeArrows(grid, &outline);
    ASSERT_FALSE(inside.empty());
    for (const SlopeArrow& a : inside) EXPECT_LE(grid.Metres(a.Lon, a.Lat).first, 12.0);
}

TEST(GreenSlopeViewTest, LevelGroundHasNoArrowsAndTheLineSaysWhy) {
    GreenHeightGrid level = TwoTiers();
    for (auto& h : level.Heights) h = 7.0f;
    EXPECT_TRUE(GreenSlopeArrows(level, nullptr).empty());
    GreenSlope slope;
    slope.Available = true;
    slope.Percent = 1.96;
    EXPECT_EQ(GreenSlopeText(slope), "Green slope 2.0 % \u00b7 arrows point downhill");
    slope.Available = false;
    slope.Reason = "elevation spacing 30 m is coarser than the 2 m a green's slope needs";
    EXPECT_EQ(GreenSlopeText(slope), "Green slope: needs 2 m elevation");
    slope.Reason = "no fine elevation for this green";
    EXPECT_EQ(GreenSlopeText(slope), "Green slope: no fine elevation for this green");
    slope.Reason = "/c/green_heights.json cannot be used: it is not a JSON object";
    EXPECT_EQ(GreenSlopeText(slope), "Green slope: its elevation file cannot be used");
    slope.Reason =
        "the course was loaded with the elevation aids off; its green heights are "
        "read when it loads with them on";
    EXPECT_EQ(GreenSlopeText(slope), "Green slope: shown from the course's next load");
}

}  // namespace
}  // namespace golfview
