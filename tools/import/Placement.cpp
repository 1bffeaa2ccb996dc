#include "Placement.h"

#include "CourseFacts.h"
#include "HoleLines.h"
#include "Numbering.h"
#include "Trees.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace golfview::tools::import {
namespace {

// Limits of the placing rules, in metres.
constexpr double kGreenAtLineEnd = 30.0;
constexpr double kTeeToLine = 30.0;
constexpr double kFairwayToLine = 30.0;
constexpr double kSharedFairwayRun = 40.0;
constexpr double kBunkerToHole = 30.0;
constexpr double kTreeToLine = 60.0;
constexpr double kHoleBoxMargin = 30.0;
constexpr double kLineEndGreenRadius = 12.0;

double Dist(const OGRPoint& a, const OGRPoint& b) {
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

// Distance from a point to a line, and how far along the line (0..1) its nearest point lies.
std::pair<double, double> AlongLine(const OGRLineString& line, double x, double y) {
    double best = INFINITY, bestAt = 0.0, run = 0.0;
    const double length = std::max(line.get_Length(), 1e-9);
    for (int i = 0; i + 1 < line.getNumPoints(); ++i) {
        const double ax = line.getX(i), ay = line.getY(i);
        const double dx = line.getX(i + 1) - ax, dy = line.getY(i + 1) - ay;
        const double seg = std::hypot(dx, dy);
        double t = seg > 0 ? ((x - ax) * dx + (y - ay) * dy) / (seg * seg) : 0.0;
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

bool IsArea(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    return type == wkbPolygon || type == wkbMultiPolygon;
}

// Why a feature (not a hole line) can go to no hole whatever lies near it, or none.
std::optional<std::string> Unplaceable(const Feature& f, bool courseHasHoles) {
    if (f.What == Kind::Other) {
        const std::string golf = Tag(f, "golf");
        return golf.empty() ? "not a golf feature the viewer shows"
                            : "the viewer has no layer for golf=" + golf;
    }
    if (!f.Local) return "its geometry could not be brought into the course's frame";
    const auto type = wkbFlatten(f.Local->getGeometryType());
    if (f.What == Kind::Wood && !IsArea(*f.Local)) return "a wood that is no area: none to plant";
    if (IsAreaKind(f.What) && !IsArea(*f.Local) && !(f.What == Kind::Tee && type == wkbPoint) &&
        !(f.What == Kind::Water && (type == wkbLineString || type == wkbMultiLineString))) {
        return "an area tag on a geometry that is no area";
    }
    if ((f.What == Kind::Path || f.What == Kind::OutOfBounds) && f.Local->getDimension() < 1)
        return "a line tag on a point";
    const bool courseWide =
        f.What == Kind::Water || f.What == Kind::Path || f.What == Kind::OutOfBounds;
    if (!courseHasHoles && !courseWide) return "the course has no hole line";
    return std::nullopt;
}

// The hole nearest a feature by `distance`, if within `limit`; the first on ties.
template <typename Distance>
Hole* NearestHole(std::vector<Hole>& holes, double limit, Distance distance) {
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
    const Box box = Box::Of(*f.Local);
    for (Hole& h : p.Holes) {
        if (box.Gap(Box::Of(h.End)) > kGreenAtLineEnd) continue;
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

// By any of the hole's lines, merged ones too: each brings its own tee.
void PlaceTee(const Feature& f, Placement& p) {
    const auto anchor = AnchorOf(*f.Local);
    Hole* best = nullptr;
    if (anchor) {
        const Box box = Box::Of(*f.Local);
        best = NearestHole(p.Holes, kTeeToLine, [&](const Hole& h) {
            double d = INFINITY;
            for (const LineOfPlay& l : h.Lines) {
                if (box.Gap(Box::Of(l.Path)) > kTeeToLine) continue;
                const auto [_, at] = AlongLine(l.Path, anchor->getX(), anchor->getY());
                if (at <= 0.5) d = std::min(d, f.Local->Distance(&l.Path));
            }
            return d;
        });
    }
    if (best) {
        best->Tees.push_back(&f);
    } else {
        p.LeftOut[&f] = fmt::format("no hole line within {} m along its first half", kTeeToLine);
    }
}

// How far a hole's line runs inside an area.
double RunInside(const Feature& area, const Box& areaBox, const Hole& h) {
    if (!areaBox.Overlaps(Box::Of(*LineOf(h)))) return 0.0;
    GeometryPtr inside = Own(area.Local->Intersection(LineOf(h)));
    if (!inside || inside->IsEmpty()) return 0.0;
    const auto t = wkbFlatten(inside->getGeometryType());
    if (t == wkbLineString) return inside->toLineString()->get_Length();
    if (t == wkbMultiLineString) return inside->toMultiLineString()->get_Length();
    return 0.0;
}

void PlaceFairway(const Feature& f, Placement& p) {
    Hole* best = nullptr;
    double bestRun = 0.0;
    std::vector<Hole*> shared;
    const Box box = Box::Of(*f.Local);
    for (Hole& h : p.Holes) {
        const double run = RunInside(f, box, h);
        if (run >= kSharedFairwayRun) shared.push_back(&h);
        if (run > bestRun) {
            bestRun = run;
            best = &h;
        }
    }
    if (!best) {
        best = NearestHole(p.Holes, kFairwayToLine, [&](const Hole& h) {
            return box.Gap(Box::Of(*LineOf(h))) > kFairwayToLine ? INFINITY
                                                                 : f.Local->Distance(LineOf(h));
        });
    }
    if (!best) {
        p.LeftOut[&f] = fmt::format("no hole line runs through it or within {} m", kFairwayToLine);
        return;
    }
    if (std::find(shared.begin(), shared.end(), best) == shared.end()) shared.push_back(best);
    for (Hole* h : shared) h->Fairways.push_back(&f);
}

// By the hole line or its greens, so after the greens are placed.
void PlaceBunker(const Feature& f, Placement& p) {
    const Box box = Box::Of(*f.Local);
    Hole* best = NearestHole(p.Holes, kBunkerToHole, [&](const Hole& h) {
        double d =
            box.Gap(Box::Of(*LineOf(h))) > kBunkerToHole ? INFINITY : f.Local->Distance(LineOf(h));
        for (const Feature* g : h.Greens) {
            if (box.Gap(Box::Of(*g->Local)) <= kBunkerToHole)
                d = std::min(d, f.Local->Distance(g->Local.get()));
        }
        return d;
    });
    if (best) {
        best->Bunkers.push_back(&f);
    } else {
        p.LeftOut[&f] = fmt::format("no hole line or green within {} m", kBunkerToHole);
    }
}

// Each tree of a tree feature goes to the hole whose line is nearest, within kTreeToLine; a
// wood's may go to several holes. `reach`: each hole's line box with kTreeToLine around it.
void PlaceTrees(const Feature& f, Placement& p, const std::vector<Box>& reach) {
    const Planting trees = TreesOf(f, reach);
    int placed = 0;
    for (const auto& [x, y] : trees.Near) {
        Hole* best = nullptr;
        double bestDistance = INFINITY;
        for (std::size_t i = 0; i < p.Holes.size(); ++i) {
            const Box& b = reach[i];
            if (x < b.MinX || x > b.MaxX || y < b.MinY || y > b.MaxY) continue;
            const double d = AlongLine(*LineOf(p.Holes[i]), x, y).first;
            if (d <= kTreeToLine && d < bestDistance) {
                best = &p.Holes[i];
                bestDistance = d;
            }
        }
        if (!best) continue;
        best->Trees.push_back({&f, x, y});
        ++placed;
    }
    if (f.What != Kind::Tree) p.Planted[&f] = {trees.Trees, placed};
    if (placed > 0) return;
    if (trees.Trees == 0) {
        p.LeftOut[&f] = "no tree stands in it";
    } else if (f.What == Kind::Tree) {
        p.LeftOut[&f] = fmt::format("no hole line within {} m", kTreeToLine);
    } else {
        p.LeftOut[&f] = fmt::format("none of its {} trees stands within {} m of a hole line",
                                    trees.Trees, kTreeToLine);
    }
}

// The pin of each hole's green: of the pins inside it, the one nearest the hole's line's end,
// so the two holes of a double green each take their own.
void PlacePins(const std::vector<const Feature*>& pins, Placement& p) {
    std::map<const Feature*, OGRPoint> at;
    for (const Feature* pin : pins) {
        if (const auto c = CentreOfShape(*pin->Local)) {
            at[pin] = *c;
            if (wkbFlatten(pin->Local->getGeometryType()) != wkbPoint) {
                p.Changes.push_back(
                    {pin, fmt::format("a pin mapped as a {}: at its centroid",
                                      OGRGeometryTypeToName(pin->Local->getGeometryType()))});
            }
        } else {
            p.LeftOut[pin] = "a pin without a point";
        }
    }
    std::map<const Feature*, std::vector<const Feature*>> inGreen;
    for (const Hole& h : p.Holes) {
        for (const Feature* g : h.Greens) {
            if (inGreen.count(g)) continue;
            auto& list = inGreen[g];
            for (const auto& [pin, point] : at) {
                if (g->Local->Contains(&point)) list.push_back(pin);
            }
        }
    }
    std::map<const Feature*, const Hole*> used, passedBy;
    for (Hole& h : p.Holes) {
        for (const Feature* g : h.Greens) {
            const Feature* nearest = nullptr;
            double best = INFINITY;
            for (const Feature* pin : inGreen[g]) {
                const double d = Dist(at[pin], h.End);
                if (d < best) {
                    best = d;
                    nearest = pin;
                }
                passedBy.emplace(pin, &h);
            }
            if (!nearest) continue;
            h.PinOfGreen.emplace(g, nearest);
            used.emplace(nearest, &h);
        }
    }
    for (const auto& [pin, point] : at) {
        if (used.count(pin)) continue;
        if (const auto it = passedBy.find(pin); it != passedBy.end()) {
            p.LeftOut[pin] =
                fmt::format("another pin of its green lies nearer the end of hole {}'s line",
                            it->second->Number);
        } else {
            p.LeftOut[pin] = "not inside a green of a hole";
        }
    }
}

}  // namespace

Placement Place(const std::vector<const Feature*>& members) {
    Placement p;
    p.Holes = HolesOf(members, p.LeftOut, p.Changes);
    NumberHoles(p.Holes, members, p.Changes);
    for (const Hole& h : p.Holes) {
        for (const LineOfPlay& l : h.Lines) {
            if (const std::string par = Tag(*l.Line, "par"); !par.empty() && !ParOf(*l.Line))
                p.Changes.push_back({l.Line, "par \"" + par + "\" is no par: not used"});
            if (const std::string hc = Tag(*l.Line, "handicap");
                !hc.empty() && !HandicapOf(*l.Line))
                p.Changes.push_back({l.Line, "handicap \"" + hc + "\" is no handicap: not used"});
        }
    }
    // Greens, tees and fairways by the lines; pins once every green has its holes.
    std::vector<const Feature*> pins;
    for (const Feature* f : members) {
        if (f->What == Kind::HoleLine) continue;
        if (const auto why = Unplaceable(*f, !p.Holes.empty())) {
            p.LeftOut[f] = *why;
            continue;
        }
        if (f->What == Kind::Green) PlaceGreen(*f, p);
        if (f->What == Kind::Tee) PlaceTee(*f, p);
        if (f->What == Kind::Fairway) PlaceFairway(*f, p);
        if (f->What == Kind::Pin) pins.push_back(f);
    }
    // Each hole's own green first: the viewer measures to a hole's first green.
    for (Hole& h : p.Holes) {
        if (h.Greens.size() < 2) continue;
        std::map<const Feature*, double> toEnd;
        for (const Feature* g : h.Greens) toEnd[g] = g->Local->Distance(&h.End);
        std::stable_sort(h.Greens.begin(), h.Greens.end(),
                         [&](const Feature* a, const Feature* b) { return toEnd[a] < toEnd[b]; });
    }
    std::vector<Box> treeReach;
    for (const Hole& h : p.Holes) {
        Box b;
        b.Add(*LineOf(h));
        b.MinX -= kTreeToLine;
        b.MinY -= kTreeToLine;
        b.MaxX += kTreeToLine;
        b.MaxY += kTreeToLine;
        treeReach.push_back(b);
    }
    for (const Feature* f : members) {
        if (f->What == Kind::HoleLine || p.LeftOut.count(f)) continue;
        if (f->What == Kind::Bunker) PlaceBunker(*f, p);
        if (f->What == Kind::Tree || f->What == Kind::Wood || f->What == Kind::TreeRow)
            PlaceTrees(*f, p, treeReach);
        if (f->What == Kind::Water) p.Water.push_back(f);
        if (f->What == Kind::Path) p.Paths.push_back(f);
        if (f->What == Kind::OutOfBounds) p.OutOfBounds.push_back(f);
    }
    PlacePins(pins, p);
    p.Sets = HoleSets(p.Holes, p.Changes);
    return p;
}

Box HoleBox(const Hole& h) {
    Box b;
    for (const LineOfPlay& l : h.Lines) b.Add(l.Path);
    for (const auto* list : {&h.Tees, &h.Greens, &h.Fairways, &h.Bunkers})
        for (const Feature* f : *list) b.Add(*f->Local);
    b.MinX -= kHoleBoxMargin;
    b.MinY -= kHoleBoxMargin;
    b.MaxX += kHoleBoxMargin;
    b.MaxY += kHoleBoxMargin;
    return b;
}

OGRPoint CentreOf(const Feature& green, const Feature* pin) {
    if (pin) {
        if (const auto c = CentreOfShape(*pin->Local)) return *c;
    }
    OGRPoint c;
    green.Local->Centroid(&c);
    return c;
}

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
    green.Shape.Local = Own(h.End.Buffer(kLineEndGreenRadius, 8));
    green.Warning =
        fmt::format("no green at the line's end: a round green of {} m there", kLineEndGreenRadius);
    return green;
}

}  // namespace golfview::tools::import
