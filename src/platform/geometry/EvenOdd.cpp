/*
 * Finds where a ring of points meets itself, and fills the ring's even-odd area by a sweep from
 * low y to high y. Both entry points reduce the ring to segments of non-zero length and run the
 * same pair search over them: the test stops at the first meeting, while the fill gathers the
 * heights of the crossings. The fill cuts at those heights and at the vertices, so inside a slab
 * the edges keep their order in x and pair up into trapezoids.
 */
#include "platform/geometry/EvenOdd.h"
#include "platform/geometry/Triangulator.h"

#include <algorithm>
#include <cmath>

namespace golfview::platform {
namespace {

struct Edge {
    double x0, y0, x1, y1;  // y0 <= y1
    // A level edge has no single x for its y, so x0 stands in and the division by zero is avoided.
    double XAt(double y) const { return y1 == y0 ? x0 : x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

// Twice the signed area of abc: positive when c lies left of the line from a to b. (0,0), (1,0),
// (0,1) gives 1.
double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Only a bounding-box test, so it holds just for a point already known to be on the line through a
// and b; Meet calls it after a zero cross product.
bool OnSegment(double ax, double ay, double bx, double by, double px, double py) {
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
           py <= std::max(ay, by);
}

// Whether segments ab and cd meet, and where they cross when they do so at one point.
bool Meet(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, double& cy) {
    const double d1 = Cross(c.x, c.y, d.x, d.y, a.x, a.y);
    const double d2 = Cross(c.x, c.y, d.x, d.y, b.x, b.y);
    const double d3 = Cross(a.x, a.y, b.x, b.y, c.x, c.y);
    const double d4 = Cross(a.x, a.y, b.x, b.y, d.x, d.y);
    // Stays NaN when the segments only touch or overlap. The fill needs no extra cut there, since
    // such contacts begin and end at ring vertices.
    cy = std::numeric_limits<double>::quiet_NaN();
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        // d1 and d2 have opposite signs here, so the divisor is not zero. With d1 = 2 and d2 = -6,
        // t is 0.25: a quarter of the way from a to b.
        const double t = d1 / (d1 - d2);
        cy = a.y + t * (static_cast<double>(b.y) - a.y);
        return true;
    }
    return (d1 == 0 && OnSegment(c.x, c.y, d.x, d.y, a.x, a.y)) ||
           (d2 == 0 && OnSegment(c.x, c.y, d.x, d.y, b.x, b.y)) ||
           (d3 == 0 && OnSegment(a.x, a.y, b.x, b.y, c.x, c.y)) ||
           (d4 == 0 && OnSegment(a.x, a.y, b.x, b.y, d.x, d.y));
}

// The ring's edges without the closing repeat of the first point and without zero-length ones.
std::vector<std::pair<Vector2, Vector2>> Segments(std::span<const Vector2> ring) {
    std::size_t n = ring.size();
    while (n > 1 && ring[n - 1] == ring[0]) --n;
    std::vector<std::pair<Vector2, Vector2>> segments;
    for (std::size_t i = 0; i < n && n >= 2; ++i) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[(i + 1) % n];
        // Dropping repeats still leaves each segment starting where the one before it ended, which
        // the neighbour test by index in ForMeetings relies on.
        if (a != b) segments.push_back({a, b});
    }
    return segments;
}

// Every pair of segments that are not neighbours in the ring and meet, sorted by x so that only
// overlapping spans are compared. `visit(i, j, crossingY)` for each; stops when it returns true.
template <typename Visit>
void ForMeetings(const std::vector<std::pair<Vector2, Vector2>>& s, Visit visit) {
    const std::size_t n = s.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto lo = [&](std::size_t i) { return std::min(s[i].first.x, s[i].second.x); };
    auto hi = [&](std::size_t i) { return std::max(s[i].first.x, s[i].second.x); };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return lo(a) < lo(b); });
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        // The order is by left end, so the first segment that starts right of i's right end rules
        // out the rest too.
        for (std::size_t m = k + 1; m < n && lo(order[m]) <= hi(i); ++m) {
            const std::size_t j = order[m];
            // The first and last segments are neighbours as well: of 5 segments, 0 and 4 have a
            // gap of 4, which is n - 1.
            const std::size_t gap = i > j ? i - j : j - i;
            // Neighbours share a point by construction.
            if (gap == 1 || gap == n - 1) continue;
            double y = 0.0;
            if (Meet(s[i].first, s[i].second, s[j].first, s[j].second, y) && visit(i, j, y)) return;
        }
    }
}

}  // namespace

bool CrossesItself(std::span<const Vector2> ring) {
    const auto segments = Segments(ring);
    if (segments.size() < 3) return false;
    bool crosses = false;
    ForMeetings(segments, [&](std::size_t, std::size_t, double) { return crosses = true; });
    if (crosses) return true;
    // A ring that doubles back on itself: a point visited twice, or an edge reversed in place.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const auto& [a, b] = segments[i];
        const auto& [c, d] = segments[i + 1];
        if (a == d && b == c) return true;
        // Collinear with a negative dot product means the next edge turns straight back: (0,0) to
        // (4,0) to (1,0) gives cross 0 and dot -12.
        if (Cross(a.x, a.y, b.x, b.y, d.x, d.y) == 0 &&
            (d.x - c.x) * (b.x - a.x) + (d.y - c.y) * (b.y - a.y) < 0)
            return true;
    }
    return false;
}

// For the bow-tie (0,0), (2,2), (2,0), (0,2) the cuts are y = 0, 1 and 2. Each of the two slabs
// has four spanning edges, hence two pairs, and each pair closes to a point on one side, so four
// triangles come out.
EvenOddMesh TriangulateEvenOdd(std::span<const Vector2> ring) {
    EvenOddMesh mesh;
    if (!AllFinite(ring)) return mesh;
    const auto segments = Segments(ring);
    if (segments.size() < 3) return mesh;
    std::vector<Edge> edges;
    std::vector<double> ys;
    for (const auto& [a, b] : segments) {
        // The start alone is enough, as a segment's end is the next one's start. It is taken
        // before level edges are skipped.
        ys.push_back(a.y);
        if (a.y == b.y) continue;  // a level edge spans no slab
        edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y} : Edge{b.x, b.y, a.x, a.y});
    }
    ForMeetings(segments, [&](std::size_t, std::size_t, double y) {
        if (std::isfinite(y)) ys.push_back(y);
        return false;
    });
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorted by lower end so that `next` below only moves forward.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    auto add = [&mesh](Vector2 a, Vector2 b, Vector2 c) {
        const double cross = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                             (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
        // Drops the empty half of a trapezoid that closes to a point, and slabs too thin to
        // survive the rounding to float.
        if (cross == 0) return;
        // A positive cross product is counter-clockwise with y up; the swap turns the triangle
        // clockwise.
        if (cross > 0) std::swap(b, c);
        const auto first = static_cast<std::uint32_t>(mesh.Vertices.size());
        mesh.Vertices.insert(mesh.Vertices.end(), {a, b, c});
        mesh.Triangles.insert(mesh.Triangles.end(), {first, first + 1, first + 2});
    };
    std::vector<const Edge*> active;
    std::size_t next = 0;
    std::vector<std::pair<double, const Edge*>> spanning;
    for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
        const double y0 = ys[s], y1 = ys[s + 1];
        while (next < edges.size() && edges[next].y0 <= y0) active.push_back(&edges[next++]);
        std::erase_if(active, [y0](const Edge* e) { return e->y1 <= y0; });
        // Edges may share a point on a slab's border, so their left-to-right order is taken
        // halfway up, where they have separated.
        const double mid = 0.5 * (y0 + y1);
        spanning.clear();
        for (const Edge* e : active) {
            if (e->y0 <= y0 && e->y1 >= y1) spanning.push_back({e->XAt(mid), e});
        }
        std::sort(spanning.begin(), spanning.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Inside between the first and second edge, the third and fourth, ...
        for (std::size_t k = 0; k + 1 < spanning.size(); k += 2) {
            const Edge& left = *spanning[k].second;
            const Edge& right = *spanning[k + 1].second;
            const Vector2 a(static_cast<float>(left.XAt(y0)), static_cast<float>(y0));
            const Vector2 b(static_cast<float>(right.XAt(y0)), static_cast<float>(y0));
            const Vector2 c(static_cast<float>(right.XAt(y1)), static_cast<float>(y1));
            const Vector2 d(static_cast<float>(left.XAt(y1)), static_cast<float>(y1));
            add(a, b, c);
            add(a, c, d);
        }
    }
    return mesh;
}

}  // namespace golfview::platform
