#include "scene/CourseSceneDataLoader.h"

#include "support/MetreShapes.h"

#include <gtest/gtest.h>

namespace golfview {
namespace {

using platform::Vector3;
using testing::MetreRecord;
using testing::Rect;

const GeoFrame kBase = GeoFrame::At({0.0, 0.0, 0.0}, false);
const Vector3 kTee{10.0f, 3.0f, -20.0f};

// A fairway piece 20 m wide from north0 to north1, centred on east 10.
RecordPtr Piece(double north0, double north1) { return MetreRecord({Rect(0, north0, 20, north1)}); }

// The boxes the layer meshes would report: one per part, so the pairing distance is 3 x 10 m.
BoxList BoxesOf(const RecordList& fairway) {
    BoxList boxes;
    for (const auto& record : fairway) {
        for (const auto& part : record->Parts) {
            float lo = 1e9f, hi = -1e9f;
            for (const auto& p : part.Points) {
                lo = std::min(lo, static_cast<float>(p.y * testing::kMetresPerDegree));
                hi = std::max(hi, static_cast<float>(p.y * testing::kMetresPerDegree));
            }
            boxes.push_back(Box{{10.0f, 8.0f, (lo + hi) / 2}, {10.0f, 0.0f, (hi - lo) / 2}});
        }
    }
    return boxes;
}

std::vector<PointDistance> MidpointsOf(const RecordList& fairway) {
    return fairwaypath::Midpoints(kTee, fairway, kBase, BoxesOf(fairway));
}

std::size_t MidpointCount(const RecordList& fairway) { return MidpointsOf(fairway).size(); }

TEST(FairwayPathTest, MidpointsRunDownTheMiddleOfAPiece) {
    const auto mid = MidpointsOf({Piece(0, 100)});
    ASSERT_GE(mid.size(), 15u);
    for (const PointDistance& m : mid) {
        EXPECT_NEAR(m.Point.x, 10.0f, 1e-3f);
        EXPECT_EQ(m.Point.y, 0.0f);
        const float dx = m.Point.x - kTee.x;
        const float dz = m.Point.z - kTee.z;
        EXPECT_NEAR(m.Distance, std::sqrt(dx * dx + dz * dz), 1e-3f);
    }
}

TEST(FairwayPathTest, JoinedEndsAreTrimmed) {
    const std::size_t a = MidpointCount({Piece(0, 100)});
    const std::size_t b = MidpointCount({Piece(120, 220)});
    const std::size_t c = MidpointCount({Piece(240, 340)});
    ASSERT_GE(std::min({a, b, c}), 5u);
    // Two records: the first loses its last 2, the second its first 2.
    EXPECT_EQ(MidpointCount({Piece(0, 100), Piece(120, 220)}), a + b - 4);
    // Three records: the middle one loses 2 at each end.
    EXPECT_EQ(MidpointCount({Piece(0, 100), Piece(120, 220), Piece(240, 340)}), a + b + c - 8);
    // Which ones: the first record's last two and the second record's first two.
    const auto first = MidpointsOf({Piece(0, 100)});
    const auto second = MidpointsOf({Piece(120, 220)});
    const auto two = MidpointsOf({Piece(0, 100), Piece(120, 220)});
    EXPECT_EQ(two[a - 3].Point, first[a - 3].Point);
    EXPECT_EQ(two[a - 2].Point, second[2].Point);
    EXPECT_EQ(two.back().Point, second.back().Point);
}

TEST(FairwayPathTest, TrimsCountPartsAgainstRecords) {
    // Two records, the first with two parts: k = 0, 1, 2. The part with k = 1 counts as the
    // last piece (k + 1 = 2 records) and loses only its first 2; k = 2 loses 2 at each end.
    const auto twoParts = MetreRecord({Rect(0, 0, 20, 100), Rect(0, 120, 20, 220)});
    ASSERT_GE(MidpointCount({Piece(240, 340)}), 5u);
    const std::size_t p0 = MidpointCount({Piece(0, 100)});
    const std::size_t p1 = MidpointCount({Piece(120, 220)});
    const std::size_t p2 = MidpointCount({Piece(240, 340)});
    EXPECT_EQ(MidpointCount({twoParts, Piece(240, 340)}), (p0 - 2) + (p1 - 2) + (p2 - 4));
}

TEST(FairwayPathTest, PairingDistanceComesFromThePartsBox) {
    // 20 or 60 m wide without a box: the sides are never within 10 m of each other but at the
    // tee end's corner, so at most one pair; with a box whose smaller half-extent is 30, the
    // pairing distance is 90 and the piece pairs along its length.
    EXPECT_LE(fairwaypath::Midpoints(kTee, {Piece(0, 100)}, kBase, {}).size(), 1u);
    const auto wide = MetreRecord({Rect(0, 0, 60, 150)});
    EXPECT_LE(fairwaypath::Midpoints(kTee, {wide}, kBase, {}).size(), 1u);
    const BoxList boxes = {Box{{30, 8, 75}, {30, 0, 75}}};
    EXPECT_GT(fairwaypath::Midpoints(kTee, {wide}, kBase, boxes).size(), 20u);
}

TEST(FairwayPathTest, GreenBoxStopsThePathAndLiftsIt) {
    std::vector<PointDistance> sorted;
    for (int i = 0; i <= 20; ++i) {
        const Vector3 p{0.0f, 0.0f, 10.0f * i};
        sorted.push_back({p, 10.0f * i});
    }
    const Box green{{0, 7, 150}, {10, 0, 10}};  // holds the points at 140, 150 and 160
    const PointList path = fairwaypath::ChoosePathPoints(sorted, green);
    ASSERT_EQ(path.size(), 14u);  // 0 .. 130; the point at 140 stops the walk
    for (const Vector3& p : path) EXPECT_EQ(p.y, 7.0f);
    EXPECT_EQ(path.back().z, 130.0f);
    const PointList flat = fairwaypath::ChoosePathPoints(sorted, std::nullopt);
    EXPECT_EQ(flat.size(), 21u);
    for (const Vector3& p : flat) EXPECT_EQ(p.y, 0.0f);
}

TEST(FairwayPathTest, CloseAndSharplyTurningCandidatesAreSkipped) {
    // A point 3 m after the first is too close; a sideways jump is a turn more than twice the
    // turn towards the following point.
    const std::vector<PointDistance> sorted = {
        {{0, 0, 0}, 0},    {{0, 0, 3}, 3},   {{0, 0, 10}, 10}, {{0, 0, 20}, 20},
        {{15, 0, 25}, 29}, {{0, 0, 30}, 30}, {{0, 0, 40}, 40}, {{0, 0, 50}, 50}};
    const PointList path = fairwaypath::ChoosePathPoints(sorted, std::nullopt);
    std::vector<float> zs;
    for (const Vector3& p : path) zs.push_back(p.z);
    EXPECT_EQ(zs, (std::vector<float>{0, 10, 20, 30, 40, 50}));
}

TEST(FairwayPathTest, ResamplingSteps) {
    // 2.5 m apart with S = 1: the first point, then 1 m and 2 m; the second point itself is not
    // kept, and the next step measures from the 2 m point.
    const PointList path = fairwaypath::ResamplePath({{0, 0, 0}, {0, 0, 2.5f}}, 1.0f);
    EXPECT_EQ(path, (PointList{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
    const PointList longer =
        fairwaypath::ResamplePath({{0, 0, 0}, {0, 0, 2.5f}, {0, 0, 3.0f}}, 1.0f);
    EXPECT_EQ(longer, (PointList{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
    // Exactly S apart: the point itself.
    const PointList exact = fairwaypath::ResamplePath({{0, 0, 0}, {0, 0, 2}}, 2.0f);
    EXPECT_EQ(exact, (PointList{{0, 0, 0}, {0, 0, 2}}));
    EXPECT_EQ(fairwaypath::ResamplePath({{4, 5, 6}}, 1.0f), (PointList{{4, 5, 6}}));
    // A step of zero or less would never advance: it counts as 1 m.
    EXPECT_EQ(fairwaypath::ResamplePath({{0, 0, 0}, {0, 0, 2}}, 0.0f),
              (PointList{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
    EXPECT_EQ(fairwaypath::ResamplePath({{0, 0, 0}, {0, 0, 2}}, -3.0f),
              (PointList{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
}

TEST(FairwayPathTest, WholePathFromTeeTowardsGreen) {
    CourseSceneDataLoader loader;
    const PointList path = loader.GetFairwayPathPoints(kTee, {Piece(0, 200)}, kBase, std::nullopt,
                                                       BoxesOf({Piece(0, 200)}));
    ASSERT_GT(path.size(), 50u);
    EXPECT_LT(path.front().z, path.back().z);
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_NEAR(scenemath::Distance(path[i], path[i - 1]), 1.0f, 1e-3f);
    }
    // No pair at all: an empty path.
    EXPECT_TRUE(loader
                    .GetFairwayPathPoints(kTee, {MetreRecord({{{0, 0}, {0, 100}}})}, kBase,
                                          std::nullopt, {})
                    .empty());
}

}  // namespace
}  // namespace golfview
