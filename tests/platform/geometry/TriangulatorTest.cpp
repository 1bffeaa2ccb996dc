/*
 * Checks Triangulate mainly by area: the triangles it returns must be clockwise or flat, and their
 * areas must add up to the area the ring itself encloses. RingArea works that out from the outline
 * and TrianglesArea from the returned indices, so the two figures are independent. Rings without a
 * well-defined inside get weaker checks: too few points or a non-finite coordinate must give no
 * triangles, and self-crossing rings need only give indices within the ring. The non-finite rings
 * also go through TriangulateEvenOdd, which must refuse them likewise.
 */
#include "platform/geometry/EvenOdd.h"
#include "platform/geometry/Triangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace golfview::platform {
namespace {

// Shoelace sum in double over the edges, closing edge included. The absolute value makes the
// ring's direction irrelevant, and a repeated point adds nothing. The concave L gives 5: a 3 by 1
// column plus a 2 by 1 foot.
double RingArea(const std::vector<Vector2>& ring) {
    double twice = 0.0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        twice +=
            static_cast<double>(ring[j].x) * ring[i].y - static_cast<double>(ring[i].x) * ring[j].y;
    }
    return std::abs(twice) / 2.0;
}

// Sum of the triangles' areas; every triangle must be clockwise (y up) or degenerate.
double TrianglesArea(const std::vector<Vector2>& ring,
                     const std::vector<std::uint32_t>& triangles) {
    // Indices go through at(), so one outside the ring throws rather than reading stray memory.
    // Flat triangles add zero, and a counter-clockwise one fails the check and also lowers the
    // sum.
    double sum = 0.0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const Vector2& a = ring.at(triangles[t]);
        const Vector2& b = ring.at(triangles[t + 1]);
        const Vector2& c = ring.at(triangles[t + 2]);
        const double cross = (static_cast<double>(b.x) - a.x) * (c.y - a.y) -
                             (static_cast<double>(b.y) - a.y) * (c.x - a.x);
        EXPECT_LE(cross, 0.0) << "triangle " << t / 3 << " is not clockwise";
        sum += -cross / 2.0;
    }
    return sum;
}

// Even points take the outer radius and odd ones the inner. The angle only grows, so as long as
// noise stays below both radii the ring runs counter-clockwise without crossing itself. Equal
// radii and no noise give a circle, and a fixed seed repeats the same ring on each run.
std::vector<Vector2> Star(int points, float inner, float outer, float noise, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-noise, noise);
    std::vector<Vector2> ring;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * std::numbers::pi * i / points;
        const float r = (i % 2 ? inner : outer) + jitter(random);
        ring.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    return ring;
}

TEST(TriangulatorTest, TrianglesCoverTheRing) {
    struct Case {
        const char* name;
        std::vector<Vector2> ring;
    };
    std::vector<Case> cases = {
        {"square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"concave L", {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}}},
        {"comb",
         {{0, 0},
          {0, 4},
          {1, 4},
          {1, 1},
          {2, 1},
          {2, 4},
          {3, 4},
          {3, 1},
          {4, 1},
          {4, 4},
          {5, 4},
          {5, 0}}},
        {"collinear points", {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}},
        {"duplicate points", {{0, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 2}, {2, 0}}},
        {"closed ring", {{0, 0}, {0, 2}, {3, 2}, {3, 0}, {0, 0}}},
        {"many-vertex star", Star(5000, 40.0f, 100.0f, 3.0f, 1)},
        {"many-vertex circle", Star(3000, 100.0f, 100.0f, 0.0f, 2)},
    };
    for (const Case& c : cases) {
        const auto triangles = Triangulate(c.ring);
        // This has to stop the test first, because TrianglesArea reads indices three at a time.
        ASSERT_EQ(triangles.size() % 3, 0u) << c.name;
        // A gap makes the sum too small and an overlap too large. The tolerance grows with the
        // ring: about 1e-6 for the unit square, about 0.013 for the star of 5000 points. The small
        // absolute part keeps it above zero for tiny areas.
        EXPECT_NEAR(TrianglesArea(c.ring, triangles), RingArea(c.ring),
                    1e-6 * RingArea(c.ring) + 1e-9)
            << c.name;
    }
}

// With fewer than three points there is nothing to fill. The counter-clockwise triangle must come
// back turned clockwise, or TrianglesArea fails it.
TEST(TriangulatorTest, DegenerateInputs) {
    EXPECT_TRUE(Triangulate(std::vector<Vector2>{}).empty());
    EXPECT_TRUE(Triangulate(std::vector<Vector2>{{0, 0}, {1, 1}}).empty());
    const std::vector<Vector2> triangle = {{0, 0}, {1, 0}, {0, 1}};  // counter-clockwise
    const auto one = Triangulate(triangle);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_NEAR(TrianglesArea(triangle, one), 0.5, 1e-12);
    // All points on a line: no area, nothing to cover, and it returns.
    const auto line = Triangulate(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // Either no triangles or flat ones will do here, since only the area is checked.
    EXPECT_NEAR(TrianglesArea({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, line), 0.0, 1e-12);
    // A point that is not finite leaves no inside to fill (its z-order was undefined) in either
    // triangulator; a ring of more than 80 points takes the indexed path.
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        std::vector<Vector2> ring;
        for (int i = 0; i < 100; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 100.0f;
            ring.push_back({std::cos(a), std::sin(a)});
        }
        // One bad coordinate among 100 points is enough to empty the whole result.
        ring[50].y = bad;
        EXPECT_TRUE(Triangulate(ring).empty()) << bad;
        EXPECT_TRUE(TriangulateEvenOdd(ring).Triangles.empty()) << bad;
    }
}

TEST(TriangulatorTest, SelfCrossingRingsReturn) {
    // A bow tie and a random scribble cannot be clipped as simple rings; the call must come back
    // with valid indices.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0.0f, 100.0f);
    std::vector<Vector2> scribble;
    for (int i = 0; i < 400; ++i) scribble.push_back({coordinate(random), coordinate(random)});
    // Areas are not compared, because RingArea cancels where a ring crosses itself: the bow tie's
    // two lobes of area 1 wind opposite ways and sum to 0.
    for (const auto& ring : {std::vector<Vector2>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, scribble}) {
        const auto triangles = Triangulate(ring);
        for (std::uint32_t index : triangles) EXPECT_LT(index, ring.size());
    }
}

}  // namespace
}  // namespace golfview::platform
