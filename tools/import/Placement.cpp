/*
 * Turns a course's hole lines into numbered holes and puts its other features on them by how they
 * lie to the lines. Place runs the steps in an order that matters: holes are made, numbered and
 * sorted before anything points at them, then come greens, tees and fairways, and after those
 * bunkers and pins, which are tested against the greens already placed. Features that fit no hole
 * are listed with a reason, while water and paths are kept for the course as a whole. The result
 * holds pointers to the features, so the caller must keep them alive and in place.
 */
#include "Placement.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>

namespace golfview::tools::import {
namespace {

// Limits of the placing rules, in metres.
constexpr double kGreenAtLineEnd = 30.0;
// Measured from the tee's shape, not from its centre; the tee must also lie by the first half of
// the line.
constexpr double kTeeToLine = 30.0;
constexpr double kFairwayToLine = 30.0;
// A fairway goes to every hole whose line runs at least this far inside it, so one mown area can
// serve several holes.
constexpr double kSharedFairwayRun = 40.0;
constexpr double kBunkerToHole = 30.0;
constexpr double kTreeToLine = 60.0;
constexpr double kHoleBoxMargin = 30.0;
constexpr double kLineEndGreenRadius = 12.0;
constexpr int kHolesPerFolder = 18;

double Dist(const OGRPoint& a, const OGRPoint& b) {
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

// Distance from a point to a line, and how far along the line (0..1) its nearest point lies.
std::pair<double, double> AlongLine(const OGRLineString& line, double x, double y) {
    // `run` is the length of the segments already passed. For a line (0,0), (100,0), (100,100) and
    // the point (110,50), the second segment is nearest at 10 with t = 0.5, so the position is
    // (100 + 50) / 200 = 0.75.
    double best = INFINITY, bestAt = 0.0, run = 0.0;
    // The floor keeps the division below from dividing by zero on a line without length.
    const double length = std::max(line.get_Length(), 1e-9);
    for (int i = 0; i + 1 < line.getNumPoints(); ++i) {
        const double ax = line.getX(i), ay = line.getY(i);
        const double dx = line.getX(i + 1) - ax, dy = line.getY(i + 1) - ay;
        const double seg = std::hypot(dx, dy);
        double t = seg > 0 ? ((x - ax) * dx + (y - ay) * dy) / (seg * seg) : 0.0;
        // Without the clamp a point beyond a segment's end would be measured to the segment's
        // extension.
        t = std::clamp(t, 0.0, 1.0);
        const double d = std::hypot(ax + t * dx - x, ay + t * dy - y);
        if (d < best) {
            best = d;
            bestAt = (run + t * seg) / length;
        }
        run += seg;
    }
    return {best, bestAt};
}

// ---- numbers -------------------------------------------------------------------------------
// A line's own number (ref, else name) where it has one not taken by an earlier line; the rest
// follow the route — from hole 1 (or the tee nearest the clubhouse, or the first line), each
// next hole is the line not yet visited whose tee lies nearest the last green — and take the
// smallest free number above the hole before them on the route.

std::set<int> NumberByTags(std::vector<Hole>& holes) {
    // The first hole to claim a number keeps it; a later one with the same number stays at 0 and
    // is numbered by the route.
    std::set<int> taken;
    for (Hole& h : holes) {
        if (const auto n = NumberOf(*h.Line); n && !taken.count(*n)) {
            h.Number = *n;
            h.NumberedBy = Tag(*h.Line, "ref").empty() ? "name" : "ref";
            taken.insert(*n);
        }
    }
    return taken;
}

std::size_t RouteStart(const std::vector<Hole>& holes, const std::vector<const Feature*>& members) {
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (holes[i].Number == 1) return i;
    }
    for (const Feature* f : members) {
        if (Tag(*f, "golf") != "clubhouse" || !f->Local) continue;
        const auto club = AnchorOf(*f->Local);
        if (!club) continue;
        std::size_t first = 0;
        double best = INFINITY;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            // Only unnumbered holes can start from the clubhouse, so the start takes the smallest
            // free number from 1.
            if (holes[i].Number != 0) continue;
            const double d = Dist(holes[i].Start, *club);
            if (d < best) {
                best = d;
                first = i;
            }
        }
        return first;
    }
    return 0;
}

// Needs at least one hole, as `first` is used at once. Each step goes to the nearest tee not yet
// visited, and a tie goes to the earlier hole.
std::vector<std::size_t> Route(const std::vector<Hole>& holes, std::size_t first) {
    std::vector<bool> visited(holes.size(), false);
    std::vector<std::size_t> route{first};
    visited[first] = true;
    while (route.size() < holes.size()) {
        const OGRPoint& green = holes[route.back()].End;
        std::size_t next = 0;
        double best = INFINITY;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            if (visited[i]) continue;
            const double d = Dist(holes[i].Start, green);
            if (d < best) {
                best = d;
                next = i;
            }
        }
        visited[next] = true;
        route.push_back(next);
    }
    return route;
}

void NumberHoles(std::vector<Hole>& holes, const std::vector<const Feature*>& members) {
    std::set<int> taken = NumberByTags(holes);
    if (holes.empty()) return;
    int previous = 0;
    for (std::size_t i : Route(holes, RouteStart(holes, members))) {
        Hole& h = holes[i];
        if (h.Number == 0) {
            // Counts on from the hole before, tagged or not: three holes on the route with only
            // the middle one tagged, as 5, come out as 1, 5 and 6.
            int n = previous + 1;
            while (taken.count(n)) ++n;
            h.Number = n;
            h.NumberedBy = "route";
            taken.insert(n);
        }
        previous = h.Number;
    }
    // Sorting moves the holes about, so it has to be done before the placing steps take pointers
    // to them.
    std::sort(holes.begin(), holes.end(),
              [](const Hole& a, const Hole& b) { return a.Number < b.Number; });
}

// ---- features ------------------------------------------------------------------------------

std::vector<Hole> HolesOf(const std::vector<const Feature*>& members,
                          std::map<const Feature*, std::string>& leftOut) {
    std::vector<Hole> holes;
    for (const Feature* f : members) {
        if (f->What != Kind::HoleLine) continue;
        const OGRLineString* line = f->Local ? LineOf(*f->Local) : nullptr;
        // Start and End serve as tee and green everywhere below, so a line too short to tell them
        // apart makes no hole.
        if (!line || line->getNumPoints() < 2 || line->get_Length() < 1.0) {
            leftOut[f] = "a hole line without two distinct points";
            continue;
        }
        Hole h;
        h.Line = f;
        line->StartPoint(&h.Start);
        line->EndPoint(&h.End);
        holes.push_back(std::move(h));
    }
    return holes;
}

// Why a feature (not a hole line) can go to no hole whatever lies near it, or none.
std::optional<std::string> Unplaceable(const Feature& f, bool courseHasHoles) {
    // Comes before the geometry check, so a feature of no use to the viewer gets that reason even
    // when it has no geometry.
    if (f.What == Kind::Other) {
        const std::string golf = Tag(f, "golf");
        return golf.empty() ? "not a golf feature the viewer shows"
                            : "the viewer has no layer for golf=" + golf;
    }
    if (!f.Local) return "its geometry could not be brought into the course's frame";
    // wkbFlatten drops the Z and M flags, so a polygon with heights still counts as an area.
    const auto type = wkbFlatten(f.Local->getGeometryType());
    const bool area = type == wkbPolygon || type == wkbMultiPolygon;
    // Two kinds may come without an area: a tee drawn as a point and water drawn as a line.
    if (IsAreaKind(f.What) && !area && !(f.What == Kind::Tee && type == wkbPoint) &&
        !(f.What == Kind::Water && (type == wkbLineString || type == wkbMultiLineString))) {
        return "an area tag on a geometry that is no area";
    }
    // Water and paths are not tied to a hole, so they do not need one here.
    if (!courseHasHoles && f.What != Kind::Water && f.What != Kind::Path)
        return "the course has no hole line";
    return std::nullopt;
}

// The hole nearest a feature by `distance`, if within `limit`; the first on ties.
template <typename Distance>
Hole* NearestHole(std::vector<Hole>& holes, double limit, Distance distance) {
    // `distance` can rule a hole out by returning INFINITY, which is above every finite limit. The
    // result points into `holes`, or is null when none is near enough.
    Hole* best = nullptr;
    double bestDistance = INFINITY;
    for (Hole& h : holes) {
        const double d = distance(h);
        if (d <= limit && d < bestDistance) {
            best = &h;
            bestDistance = d;
        }
    }
    return best;
}

void PlaceGreen(const Feature& f, Placement& p) {
    bool placed = false;
    // Does not stop at the first match: a double green goes to each hole whose line ends on or
    // near it.
    for (Hole& h : p.Holes) {
        if (f.Local->Contains(&h.End) || f.Local->Distance(&h.End) <= kGreenAtLineEnd) {
            h.Greens.push_back(&f);
            placed = true;
        }
    }
    if (!placed) {
        p.LeftOut[&f] = fmt::format("no hole line ends on it or within {} m (a practice green?)",
                                    kGreenAtLineEnd);
    }
}

void PlaceTee(const Feature& f, Placement& p) {
    const auto anchor = AnchorOf(*f.Local);
    Hole* best = nullptr;
    if (anchor) {
        best = NearestHole(p.Holes, kTeeToLine, [&](const Hole& h) {
            // The anchor tells how far along the line the tee lies. A tee beside this hole's
            // green, often that of the next hole, comes out near 1 and is ruled out, however close
            // it is.
            const auto [_, at] = AlongLine(*LineOf(h), anchor->getX(), anchor->getY());
            return at <= 0.5 ? f.Local->Distance(LineOf(h)) : INFINITY;
        });
    }
    if (best) {
        best->Tees.push_back(&f);
    } else {
        p.LeftOut[&f] = fmt::format("no hole line within {} m along its first half", kTeeToLine);
    }
}

// How far a hole's line runs inside an area.
double RunInside(const Feature& area, const Hole& h) {
    // Intersection returns a new geometry, which Own takes over; a null result counts as no run.
    GeometryPtr inside = Own(area.Local->Intersection(LineOf(h)));
    if (!inside || inside->IsEmpty()) return 0.0;
    const auto t = wkbFlatten(inside->getGeometryType());
    if (t == wkbLineString) return inside->toLineString()->get_Length();
    if (t == wkbMultiLineString) return inside->toMultiLineString()->get_Length();
    // A line that only touches the area's edge gives points, which have no length to count.
    return 0.0;
}

void PlaceFairway(const Feature& f, Placement& p) {
    Hole* best = nullptr;
    double bestRun = 0.0;
    std::vector<Hole*> shared;
    for (Hole& h : p.Holes) {
        const double run = RunInside(f, h);
        if (run >= kSharedFairwayRun) shared.push_back(&h);
        if (run > bestRun) {
            bestRun = run;
            best = &h;
        }
    }
    // Reached without a hole only when no line runs inside the fairway; then the nearest line
    // within the limit takes it.
    if (!best) {
        best = NearestHole(p.Holes, kFairwayToLine,
                           [&](const Hole& h) { return f.Local->Distance(LineOf(h)); });
    }
    if (!best) {
        p.LeftOut[&f] = fmt::format("no hole line runs through it or within {} m", kFairwayToLine);
        return;
    }
    // Runs of 120, 45 and 10 m share the fairway between the first two holes. Runs of 25 and 10 m
    // share nothing, so the hole with 25 m is added here and is the only one.
    if (std::find(shared.begin(), shared.end(), best) == shared.end()) shared.push_back(best);
    for (Hole* h : shared) h->Fairways.push_back(&f);
}

// By the hole line or its greens, so after the greens are placed.
void PlaceBunker(const Feature& f, Placement& p) {
    // Takes the smaller of the distances to the line and to each green, so a bunker behind a wide
    // green still finds its hole.
    Hole* best = NearestHole(p.Holes, kBunkerToHole, [&](const Hole& h) {
        double d = f.Local->Distance(LineOf(h));
        for (const Feature* g : h.Greens) d = std::min(d, f.Local->Distance(g->Local.get()));
        return d;
    });
    if (best) {
        best->Bunkers.push_back(&f);
    } else {
        p.LeftOut[&f] = fmt::format("no hole line or green within {} m", kBunkerToHole);
    }
}

void PlaceTree(const Feature& f, Placement& p) {
    Hole* best = NearestHole(p.Holes, kTreeToLine,
                             [&](const Hole& h) { return f.Local->Distance(LineOf(h)); });
    if (best) {
        best->Trees.push_back(&f);
    } else {
        p.LeftOut[&f] = fmt::format("no hole line within {} m", kTreeToLine);
    }
}

void PlacePins(const std::vector<const Feature*>& pins, Placement& p) {
    for (const Feature* pin : pins) {
        bool used = false;
        for (Hole& h : p.Holes) {
            for (const Feature* g : h.Greens) {
                if (g->Local->Contains(pin->Local.get())) {
                    // emplace keeps the first pin of a green. A second pin there changes nothing
                    // but still counts as used, so it is not listed as left out. On a shared green
                    // every hole gets the pin.
                    h.PinOfGreen.emplace(g, pin);
                    used = true;
                }
            }
        }
        if (!used) p.LeftOut[pin] = "not inside a green of a hole";
    }
}

}  // namespace

// Not null for holes made by HolesOf, which drops features without a line. The geometry still
// belongs to the feature.
const OGRLineString* LineOf(const Hole& h) { return LineOf(*h.Line->Local); }

std::optional<int> NumberOf(const Feature& line) {
    // At most three digits are matched, so stoi cannot overflow. A ref of 0, or one without
    // digits, falls through to the name.
    static const std::regex digits(R"((\d{1,3}))");
    for (const char* key : {"ref", "name"}) {
        const std::string text = Tag(line, key);
        std::smatch m;
        if (std::regex_search(text, m, digits)) {
            const int n = std::stoi(m[1]);
            if (n >= 1) return n;
        }
    }
    return std::nullopt;
}

Placement Place(const std::vector<const Feature*>& members) {
    Placement p;
    p.Holes = HolesOf(members, p.LeftOut);
    NumberHoles(p.Holes, members);
    // Greens, tees and fairways by the lines; pins once every green has its holes.
    std::vector<const Feature*> pins;
    for (const Feature* f : members) {
        // HolesOf has already made a hole of such a line or noted why not. A line without Local
        // goes on to Unplaceable, which gives the reason about its geometry.
        if (f->What == Kind::HoleLine && f->Local) continue;
        if (const auto why = Unplaceable(*f, !p.Holes.empty())) {
            p.LeftOut[f] = *why;
            continue;
        }
        if (f->What == Kind::Green) PlaceGreen(*f, p);
        if (f->What == Kind::Tee) PlaceTee(*f, p);
        if (f->What == Kind::Fairway) PlaceFairway(*f, p);
        // Held back until the loop ends, since a pin may come before its green in `members`.
        if (f->What == Kind::Pin) pins.push_back(f);
    }
    // A second pass, because PlaceBunker needs every hole's greens. The LeftOut test keeps
    // features already refused from being placed after all.
    for (const Feature* f : members) {
        if (!f->Local || p.LeftOut.count(f) || p.Holes.empty()) continue;
        if (f->What == Kind::Bunker) PlaceBunker(*f, p);
        if (f->What == Kind::Tree) PlaceTree(*f, p);
        if (f->What == Kind::Water) p.Water.push_back(f);
        if (f->What == Kind::Path) p.Paths.push_back(f);
    }
    PlacePins(pins, p);
    return p;
}

// Hole 18 gives 17 / 18 + 1 = set 1 and hole 19 gives set 2. The sets point into `holes`, so the
// vector must stay unchanged while they are used.
std::map<int, std::vector<Hole*>> HoleSets(std::vector<Hole>& holes) {
    std::map<int, std::vector<Hole*>> sets;
    for (Hole& h : holes) sets[(h.Number - 1) / kHolesPerFolder + 1].push_back(&h);
    return sets;
}

int FirstNumberOfSet(int set) { return (set - 1) * kHolesPerFolder + 1; }

// Trees do not widen the box, though they may stand up to kTreeToLine from the line. The margin is
// added once, after all shapes are in.
Box HoleBox(const Hole& h) {
    Box b;
    b.Add(*h.Line->Local);
    for (const auto* list : {&h.Tees, &h.Greens, &h.Fairways, &h.Bunkers})
        for (const Feature* f : *list) b.Add(*f->Local);
    b.MinX -= kHoleBoxMargin;
    b.MinY -= kHoleBoxMargin;
    b.MaxX += kHoleBoxMargin;
    b.MaxY += kHoleBoxMargin;
    return b;
}

// `pin` may be null; otherwise its geometry must be a point, as toPoint only casts.
OGRPoint CentreOf(const Feature& green, const Feature* pin) {
    if (pin) return *pin->Local->toPoint();
    OGRPoint c;
    green.Local->Centroid(&c);
    return c;
}

// The suffix keeps this Id apart from that of the green made for the same line, which ends in
// ":end".
StandIn TeeStandIn(const Hole& h) {
    StandIn tee;
    tee.Shape.Id = h.Line->Id + ":start";
    tee.Shape.Local = Own(h.Start.clone());
    tee.Warning = "no tee by the line's start: a tee square there";
    return tee;
}

StandIn GreenStandIn(const Hole& h) {
    StandIn green;
    green.Shape.Id = h.Line->Id + ":end";
    // Eight segments to a quarter circle give a polygon of 32 sides. Buffer returns a new
    // geometry, which Own takes over.
    green.Shape.Local = Own(h.End.Buffer(kLineEndGreenRadius, 8));
    green.Warning =
        fmt::format("no green at the line's end: a round green of {} m there", kLineEndGreenRadius);
    return green;
}

}  // namespace golfview::tools::import
