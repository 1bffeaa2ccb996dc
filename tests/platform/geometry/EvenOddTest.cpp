// Rings that cross or double back on themselves: filled by the even-odd rule and nowhere else
// (OpenStreetMap maps some ditches as ways that go out and come back along themselves; ear
// clipping filled large triangles across the holes around them).
#include "platform/geometry/EvenOdd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview::platform {
namespace {

// A ray to the east from p crosses the ring an odd number of times.
bool InsideEvenOdd(const std::vector<Vector2>& ring, Vector2 p) {
    // Parity by ray casting: each edge crossed to the east of p flips the flag, so a point past
    // two edges, as inside a square gone round twice, ends up outside.
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge from last to first is
    // tested too.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vector2 a = ring[i], b = ring[j];
        // The y test is half-open: an end exactly level with p counts as below, so a ray through a
        // shared vertex isn't counted twice for one passage. A horizontal edge fails this test,
        // which also keeps the division from a zero denominator.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Takes either winding, so a wrongly wound triangle still covers here and is caught by the
// separate winding check instead. A point on an edge counts as covered.
bool Covered(const EvenOddMesh& mesh, Vector2 p) {
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        const Vector2 a = mesh.Vertices[mesh.Triangles[t]];
        const Vector2 b = mesh.Vertices[mesh.Triangles[t + 1]];
        const Vector2 c = mesh.Vertices[mesh.Triangles[t + 2]];
        auto side = [&](Vector2 u, Vector2 v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        if ((s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0)) return true;
    }
    return false;
}

// Each point is two fifths of a turn on from the last (90, 234, 378 degrees), so the edges cross
// and wind twice round the middle, which even-odd leaves open.
std::vector<Vector2> Star() {
    std::vector<Vector2> star;
    for (int k = 0; k < 5; ++k) {
        const double a = 3.14159265358979 / 2 + k * 2 * (2 * 3.14159265358979 / 5);
        star.push_back(
            {static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))});
    }
    return star;
}

TEST(EvenOddTest, CrossingRingsAreFilledExactlyByTheEvenOddRule) {
    struct Case {
        const char* what;
        std::vector<Vector2> ring;
        bool empty;
    };
    const Case cases[] = {
        {"a bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"a square with a spike out and back",
         {{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}},
         false},
        {"a square gone round twice",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}},
         true},
        {"a pentagram, its middle left open", Star(), false},
        {"a ditch out and back", {{0, 0}, {5, 1}, {12, 3}, {5, 1}}, true},
        {"a ring through one point twice",
         {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CrossesItself(c.ring)) << c.what;
        const EvenOddMesh mesh = TriangulateEvenOdd(c.ring);
        EXPECT_EQ(mesh.Triangles.empty(), c.empty) << c.what;
        int wrong = 0, inside = 0;
        // The grid reaches past the rings on each side, so fill spilling outside is seen as well.
        // Covered takes edge points as inside while InsideEvenOdd takes only some of them, so a
        // changed step or start must not put samples on an edge.
        for (float x = -12.63f; x < 22.0f; x += 0.41f) {
            for (float y = -12.29f; y < 12.0f; y += 0.37f) {
                const bool in = InsideEvenOdd(c.ring, {x, y});
                inside += in;
                wrong += in != Covered(mesh, {x, y});
            }
        }
        EXPECT_EQ(wrong, 0) << c.what << " (" << inside << " samples inside)";
        for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
            const Vector2 a = mesh.Vertices[mesh.Triangles[t]];
            const Vector2 b = mesh.Vertices[mesh.Triangles[t + 1]];
            const Vector2 d = mesh.Vertices[mesh.Triangles[t + 2]];
            // With y up a negative cross product means clockwise. The comparison is strict, so a
            // triangle without area fails as well.
            EXPECT_LT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f)
                << c.what << ": wound clockwise";
        }
    }
}

// A closing point, a repeated neighbour or a dent is not a crossing, and two points are too few to
// count even though their edge runs out and back.
TEST(EvenOddTest, SimpleRingsDoNotCount) {
    const std::vector<Vector2> rings[] = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},   // closed
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}},  // a repeated point
        {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},       // concave
        {{0, 0}, {1, 0}},                               // too few
    };
    for (const auto& ring : rings) EXPECT_FALSE(CrossesItself(ring)) << ring.size();
}

}  // namespace
}  // namespace golfview::platform
