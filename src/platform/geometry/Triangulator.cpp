/*
 * Cuts one ring into triangles that index its own points. Triangulate turns away unusable input,
 * lets a Clipper link the points into a circular list and clip it, then sets the winding of what
 * was emitted. Clip holds the control: a full lap without an ear moves it on to the next pass, and
 * SplitClip starts it again at pass 0 for each half. The ear and diagonal tests rely on the list
 * running counter-clockwise, where a convex corner has a negative Area. The loops draw on one
 * shared budget, so a ring that cannot be finished keeps the triangles found so far.
 */
#include "platform/geometry/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace golfview::platform {
namespace {

// The algorithm follows the well-known ear-clipping scheme with z-order hashing: clip ears;
// when none is left, drop duplicate and collinear points, then cut off local self-crossings,
// then split the rest along a valid diagonal and clip both halves.

struct Node {
    // Index into the caller's ring. Split copies a node together with its index, so two nodes can
    // share one, and neighbour tests compare i rather than addresses.
    std::uint32_t i = 0;
    double x = 0.0, y = 0.0;
    Node* prev = nullptr;
    Node* next = nullptr;
    // Negative means not computed yet; ZOrder fills at most 30 bits, so a computed value is never
    // negative.
    std::int32_t z = -1;
    // Neighbours in ascending z order, null at both ends, unlike the circular prev and next.
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
};

// Twice the signed area of (p, q, r), negative for a counter-clockwise turn (y up).
double Area(const Node* p, const Node* q, const Node* r) {
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

bool Equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

// The border counts as inside. The corners must come counter-clockwise, because each line asks
// that p is not to the right of one side; given clockwise, inner points would fail.
bool PointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                     double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
           (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// Only a bounding-box test: it is right just when q already lies on the line through p and r,
// which Intersects establishes with a zero area first.
bool OnSegment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) &&
           q->y <= std::max(p->y, r->y) && q->y >= std::min(p->y, r->y);
}

bool Intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    const int o1 = Sign(Area(p1, q1, p2));
    const int o2 = Sign(Area(p1, q1, q2));
    const int o3 = Sign(Area(p2, q2, p1));
    const int o4 = Sign(Area(p2, q2, q1));
    // The ends of each segment lie on different sides of the other. Zero counts as a side of its
    // own, so many touching ends are caught here, and the lines below are left with collinear
    // overlaps and the remaining touches.
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && OnSegment(p1, p2, q1)) return true;
    if (o2 == 0 && OnSegment(p1, q2, q1)) return true;
    if (o3 == 0 && OnSegment(p2, p1, q2)) return true;
    if (o4 == 0 && OnSegment(p2, q1, q2)) return true;
    return false;
}

bool IntersectsPolygon(const Node* a, const Node* b) {
    const Node* p = a;
    do {
        // Edges that end at a or b meet the diagonal there by nature and must not count. Comparing
        // indices also exempts the copies Split left at the same point.
        if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
            Intersects(p, p->next, a, b)) {
            return true;
        }
        p = p->next;
    } while (p != a);
    return false;
}

// Looks only at the corner at a: at a convex corner b must lie within both sides, at a reflex one
// it is enough to be within either. Edges further away are left to IntersectsPolygon.
bool LocallyInside(const Node* a, const Node* b) {
    return Area(a->prev, a, a->next) < 0 ? Area(a, b, a->next) >= 0 && Area(a, a->prev, b) >= 0
                                         : Area(a, b, a->prev) < 0 || Area(a, a->next, b) < 0;
}

bool MiddleInside(const Node* a, const Node* b) {
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2.0;
    const double py = (a->y + b->y) / 2.0;
    do {
        // Counts the edges crossed by a ray towards larger x. The strict comparison on both ends
        // makes a vertex at the height of the ray count once when the ring passes through it, and
        // horizontal edges never reach the division.
        if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
            (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x)) {
            inside = !inside;
        }
        p = p->next;
    } while (p != a);
    return inside;
}

bool IsValidDiagonal(const Node* a, const Node* b) {
    // The cheap neighbour test comes first, the walk round the ring after it. The last alternative
    // accepts a diagonal of zero length, where the ring touches itself at two reflex corners; the
    // area test before it refuses a cut whose corners are all in line.
    return a->next->i != b->i && a->prev->i != b->i && !IntersectsPolygon(a, b) &&
           ((LocallyInside(a, b) && LocallyInside(b, a) && MiddleInside(a, b) &&
             (Area(a->prev, a, b->prev) != 0.0 || Area(a, b->prev, b) != 0.0)) ||
            (Equals(a, b) && Area(a->prev, a, a->next) > 0 && Area(b->prev, b, b->next) > 0));
}

class Clipper {
public:
    Clipper(std::span<const Vector2> ring, std::vector<std::uint32_t>& out) : _out(out) {
        const std::size_t n = ring.size();
        // Budget of work: generous for any ring that can be clipped, finite for any that cannot.
        _budget = 64.0 * static_cast<double>(n) * static_cast<double>(n) + 4096.0;
        double area = 0.0;
        // j trails i and starts at the last point, so the closing edge is included; n - 1 would
        // wrap for an empty ring, which Triangulate keeps out. The sum is twice the area, positive
        // for counter-clockwise: the unit square (0,0), (1,0), (1,1), (0,1) gives 2.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            area += (static_cast<double>(ring[j].x) - ring[i].x) *
                    (static_cast<double>(ring[i].y) + ring[j].y);
        }
        // Link the ring counter-clockwise (y up), whichever way it was given.
        Node* last = nullptr;
        if (area > 0) {
            for (std::size_t k = 0; k < n; ++k)
                last = Insert(static_cast<std::uint32_t>(k), ring[k], last);
        } else {
            for (std::size_t k = n; k-- > 0;)
                last = Insert(static_cast<std::uint32_t>(k), ring[k], last);
        }
        // A closed ring repeats its first point at the end; one of the two is dropped.
        if (last != nullptr && Equals(last, last->next)) {
            Node* following = last->next;
            Remove(last);
            last = following;
        }
        _start = last;
        if (n > 80) {
            double minX = ring[0].x, minY = ring[0].y, maxX = minX, maxY = minY;
            for (const Vector2& p : ring) {
                minX = std::min<double>(minX, p.x);
                minY = std::min<double>(minY, p.y);
                maxX = std::max<double>(maxX, p.x);
                maxY = std::max<double>(maxY, p.y);
            }
            const double size = std::max(maxX - minX, maxY - minY);
            _minX = minX;
            _minY = minY;
            // Zero also serves as the switch that turns the index off: Clip reads it, so short
            // rings and rings without extent use the plain scan.
            _invSize = size > 0.0 && std::isfinite(size) ? 32767.0 / size : 0.0;
        }
    }

    void Run() {
        if (_start == nullptr || _start->next == _start->prev) return;
        Clip(_start, 0);
    }

private:
    // Puts the node after last and returns it as the new last, so last->next stays the first node
    // and the list is circular from the first insertion on.
    Node* Insert(std::uint32_t i, const Vector2& p, Node* last) {
        Node& node = _nodes.emplace_back();
        node.i = i;
        node.x = p.x;
        node.y = p.y;
        if (last == nullptr) {
            node.prev = node.next = &node;
        } else {
            node.next = last->next;
            node.prev = last;
            last->next->prev = &node;
            last->next = &node;
        }
        return &node;
    }

    // p keeps its own links, and callers depend on that: Filter steps back through p->prev and
    // CureLocalIntersections goes on to p->next after the removal.
    static void Remove(Node* p) {
        p->next->prev = p->prev;
        p->prev->next = p->next;
        if (p->prevZ) p->prevZ->nextZ = p->nextZ;
        if (p->nextZ) p->nextZ->prevZ = p->prevZ;
    }

    // Once this has returned false it does so for good, which lets nested Clip calls unwind
    // quickly. A ring of 100 points starts with 64 * 10000 + 4096 = 644096 steps.
    bool Spend() { return --_budget > 0.0; }

    void Emit(const Node* a, const Node* b, const Node* c) {
        _out.push_back(a->i);
        _out.push_back(b->i);
        _out.push_back(c->i);
    }

    // Scales the point to 15 bits per axis and interleaves them, x in the even bits and y in the
    // odd ones: cell (3, 1) gives 5 | 2 = 7. Raising x or y never lowers the result, which the
    // range search in IsEarHashed needs.
    std::int32_t ZOrder(double x, double y) const {
        auto spread = [](std::uint32_t v) {
            v = (v | (v << 8)) & 0x00FF00FFu;
            v = (v | (v << 4)) & 0x0F0F0F0Fu;
            v = (v | (v << 2)) & 0x33333333u;
            v = (v | (v << 1)) & 0x55555555u;
            return v;
        };
        const auto ix =
            static_cast<std::uint32_t>(std::clamp((x - _minX) * _invSize, 0.0, 32767.0));
        const auto iy =
            static_cast<std::uint32_t>(std::clamp((y - _minY) * _invSize, 0.0, 32767.0));
        return static_cast<std::int32_t>(spread(ix) | (spread(iy) << 1));
    }

    void IndexCurve(Node* start) {
        std::vector<Node*> curve;
        Node* p = start;
        do {
            // Nodes keep their z between calls, so after a split only the two copies are computed;
            // the z links are rewritten for the whole ring.
            if (p->z < 0) p->z = ZOrder(p->x, p->y);
            curve.push_back(p);
            p = p->next;
        } while (p != start);
        std::stable_sort(curve.begin(), curve.end(),
                         [](const Node* a, const Node* b) { return a->z < b->z; });
        for (std::size_t k = 0; k < curve.size(); ++k) {
            curve[k]->prevZ = k > 0 ? curve[k - 1] : nullptr;
            curve[k]->nextZ = k + 1 < curve.size() ? curve[k + 1] : nullptr;
        }
    }

    bool IsEar(const Node* ear) const {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        // A reflex or straight corner is no ear.
        if (Area(a, b, c) >= 0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
        const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
        for (const Node* p = c->next; p != a; p = p->next) {
            if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 &&
                PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
                Area(p->prev, p, p->next) >= 0) {
                return false;
            }
        }
        return true;
    }

    bool IsEarHashed(const Node* ear) const {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        if (Area(a, b, c) >= 0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
        const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
        // Any point in the box has a z between those of its lowest and highest corners, so the
        // walks may stop outside this range. The range also holds points outside the box, hence
        // the box test in blocks.
        const std::int32_t minZ = ZOrder(x0, y0);
        const std::int32_t maxZ = ZOrder(x1, y1);
        auto blocks = [&](const Node* p) {
            return p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && p != a && p != c &&
                   PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
                   Area(p->prev, p, p->next) >= 0;
        };
        const Node* p = ear->prevZ;
        const Node* n = ear->nextZ;
        // Steps outwards from the ear both ways at once, since close z values often mean close
        // points and a blocker shows early. The loops below finish whichever side is left.
        while (p && p->z >= minZ && n && n->z <= maxZ) {
            if (blocks(p) || blocks(n)) return false;
            p = p->prevZ;
            n = n->nextZ;
        }
        for (; p && p->z >= minZ; p = p->prevZ) {
            if (blocks(p)) return false;
        }
        for (; n && n->z <= maxZ; n = n->nextZ) {
            if (blocks(n)) return false;
        }
        return true;
    }

    // Drops repeated and collinear points from start up to end, or round the whole ring when end
    // is not given. The result is a node still in the ring, so callers must go on from it and not
    // from start.
    Node* Filter(Node* start, Node* end = nullptr) {
        if (start == nullptr) return nullptr;
        if (end == nullptr) end = start;
        Node* p = start;
        bool again = false;
        do {
            again = false;
            if (!Spend()) return end;
            if (Equals(p, p->next) || Area(p->prev, p, p->next) == 0) {
                Remove(p);
                // A removal can make the previous corner straight or repeated, so the sweep steps
                // back and moves its end there too.
                p = end = p->prev;
                if (p == p->next) break;
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    Node* CureLocalIntersections(Node* start) {
        Node* p = start;
        do {
            if (!Spend()) return p;
            Node* a = p->prev;
            Node* b = p->next->next;
            // The edges before and after p->next's edge cross: a to p, and p->next to b. One
            // triangle stands in for the crossing, and both middle points go, joining a to b.
            if (!Equals(a, b) && Intersects(a, p, p->next, b) && LocallyInside(a, b) &&
                LocallyInside(b, a)) {
                Emit(a, p, b);
                Remove(p);
                Remove(p->next);
                // The old start may be one of the removed nodes, so the lap begins afresh at b.
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return Filter(p);
    }

    // Makes two rings from one: a goes straight to b, while the copies b2 and a2 close the other
    // side. The copies keep the original indices, so no new vertices arise. Returns a node of the
    // second ring.
    Node* Split(Node* a, Node* b) {
        Node& a2 = _nodes.emplace_back(Node{a->i, a->x, a->y});
        Node& b2 = _nodes.emplace_back(Node{b->i, b->x, b->y});
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2.next = an;
        an->prev = &a2;
        b2.next = &a2;
        a2.prev = &b2;
        bp->next = &b2;
        b2.prev = bp;
        return &b2;
    }

    void SplitClip(Node* start) {
        Node* a = start;
        do {
            Node* b = a->next->next;
            while (b != a->prev) {
                if (!Spend()) return;
                if (a->i != b->i && IsValidDiagonal(a, b)) {
                    Node* c = Split(a, b);
                    // Only the corners at the cut have changed, so each filter starts there and
                    // ends one node on unless it removes something.
                    a = Filter(a, a->next);
                    c = Filter(c, c->next);
                    // Back to pass 0 because each half needs its own z index; the old links still
                    // run across both.
                    Clip(a, 0);
                    Clip(c, 0);
                    return;
                }
                b = b->next;
            }
            a = a->next;
        } while (a != start);
    }

    // Later passes reuse the index built in pass 0, since Remove also unlinks from it. The loop
    // ends with two nodes left, so a simple ring of 5 points gives 3 triangles.
    void Clip(Node* ear, int pass) {
        if (ear == nullptr) return;
        const bool hashed = _invSize > 0.0;
        if (pass == 0 && hashed) IndexCurve(ear);
        Node* stop = ear;
        while (ear->prev != ear->next) {
            if (!Spend()) return;
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (hashed ? IsEarHashed(ear) : IsEar(ear)) {
                Emit(prev, ear, next);
                Remove(ear);
                // Skipping the next vertex gives fewer sliver triangles.
                ear = next->next;
                // Clipping changes the neighbouring corners, so the lap without an ear has to be
                // counted again from here.
                stop = next->next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                if (pass == 0) {
                    Clip(Filter(ear), 1);
                } else if (pass == 1) {
                    Clip(CureLocalIntersections(Filter(ear)), 2);
                } else {
                    SplitClip(ear);
                }
                break;
            }
        }
    }

    std::vector<std::uint32_t>& _out;
    std::deque<Node> _nodes;  // stable addresses as nodes are added
    Node* _start = nullptr;
    double _minX = 0.0, _minY = 0.0, _invSize = 0.0;
    double _budget = 0.0;
};

}  // namespace

std::vector<std::uint32_t> Triangulate(std::span<const Vector2> ring) {
    std::vector<std::uint32_t> triangles;
    // The constructor reads ring[n - 1], and a value that is not finite would make the comparisons
    // in the predicates meaningless.
    if (ring.size() < 3 || !AllFinite(ring)) return triangles;
    Clipper clipper(ring, triangles);
    clipper.Run();
    // Wind every triangle clockwise (y up): its front then faces a camera looking down.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector2& a = ring[triangles[t]];
        const Vector2& b = ring[triangles[t + 1]];
        const Vector2& c = ring[triangles[t + 2]];
        const double cross = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                             (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
        // Ears are emitted counter-clockwise and get swapped here: (0,0), (1,0), (0,1) has a cross
        // of 1. Triangles without area stay as they are.
        if (cross > 0) std::swap(triangles[t + 1], triangles[t + 2]);
    }
    return triangles;
}

}  // namespace golfview::platform
