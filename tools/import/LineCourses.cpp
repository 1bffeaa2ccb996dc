#include "LineCourses.h"

#include "Frame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

namespace golfview::tools::import {
namespace {

// Ends of two lines this near chain them into one course, in metres.
constexpr double kChainEnds = 300.0;
// The course's outline: the hull of its lines with this much around it, in metres.
constexpr double kOutlineMargin = 60.0;
// A named course or clubhouse this near the lines' centre names the course, in metres.
constexpr double kNameReach = 2000.0;
constexpr double kEarthRadius = 6371008.8;
constexpr double kMetresPerDegree = kEarthRadius * M_PI / 180.0;

double Haversine(double lon1, double lat1, double lon2, double lat2) {
    const double p1 = lat1 * M_PI / 180.0, p2 = lat2 * M_PI / 180.0;
    const double dp = p2 - p1, dl = (lon2 - lon1) * M_PI / 180.0;
    const double h = std::sin(dp / 2) * std::sin(dp / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2.0 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// The ends a hole line chains by: its first and last points, or the anchor of a hole mapped
// as something else (it still belongs to a course, whose report says what it is).
std::vector<OGRPoint> EndsOf(const Feature& f) {
    if (const OGRLineString* line = LineOf(*f.Geometry); line && line->getNumPoints() > 0) {
        OGRPoint a, b;
        line->StartPoint(&a);
        line->EndPoint(&b);
        return {a, b};
    }
    if (const auto anchor = AnchorOf(*f.Geometry)) return {*anchor};
    return {};
}

// "way/100" before "way/99" would be a text's order: ids by their type, then their number.
bool IdBefore(const std::string& a, const std::string& b) {
    const auto sa = a.find('/'), sb = b.find('/');
    const std::string ta = a.substr(0, sa), tb = b.substr(0, sb);
    if (ta != tb) return ta < tb;
    const std::string na = sa == std::string::npos ? "" : a.substr(sa + 1);
    const std::string nb = sb == std::string::npos ? "" : b.substr(sb + 1);
    if (na.size() != nb.size()) return na.size() < nb.size();
    return na < nb;
}

struct UnionFind {
    std::vector<std::size_t> Parent;
    explicit UnionFind(std::size_t n) : Parent(n) {
        std::iota(Parent.begin(), Parent.end(), std::size_t{0});
    }
    std::size_t Root(std::size_t i) {
        while (Parent[i] != i) i = Parent[i] = Parent[Parent[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) Parent[std::max(a, b)] = std::min(a, b);
    }
};

// Joins the lines with an end within kChainEnds of another's, through a grid of cells a little
// larger than that reach, so only neighbouring cells are compared.
void ChainByEnds(const std::vector<std::vector<OGRPoint>>& ends, UnionFind& groups) {
    const double cell = kChainEnds * 1.5;
    std::map<std::pair<long, long>, std::vector<std::pair<std::size_t, const OGRPoint*>>> grid;
    auto cellOf = [&](const OGRPoint& p) {
        const double y = p.getY() * kMetresPerDegree;
        const double x = p.getX() * kMetresPerDegree * std::cos(p.getY() * M_PI / 180.0);
        return std::make_pair(static_cast<long>(std::floor(x / cell)),
                              static_cast<long>(std::floor(y / cell)));
    };
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (const OGRPoint& p : ends[i]) {
            if (!std::isfinite(p.getX()) || !std::isfinite(p.getY())) continue;
            const auto [cx, cy] = cellOf(p);
            for (long dx = -1; dx <= 1; ++dx) {
                for (long dy = -1; dy <= 1; ++dy) {
                    const auto it = grid.find({cx + dx, cy + dy});
                    if (it == grid.end()) continue;
                    for (const auto& [j, q] : it->second) {
                        if (Haversine(p.getX(), p.getY(), q->getX(), q->getY()) <= kChainEnds)
                            groups.Join(i, j);
                    }
                }
            }
            grid[{cx, cy}].emplace_back(i, &p);
        }
    }
}

// The hull of the lines with kOutlineMargin around it, made in metres and brought back.
GeometryPtr OutlineAround(const std::vector<Feature*>& lines) {
    OGRGeometryCollection all;
    for (const Feature* f : lines) all.addGeometry(f->Geometry.get());
    const Frame frame(all);
    GeometryPtr local = frame.ToLocal(all);
    if (local) {
        GeometryPtr hull = Own(local->ConvexHull());
        GeometryPtr area = hull ? Own(hull->Buffer(kOutlineMargin, 8)) : Own(nullptr);
        if (area && !area->IsEmpty()) {
            if (GeometryPtr back = frame.ToLonLat(*area)) return back;
        }
    }
    // Past what the frame can bring over: the lines' box, with the margin in degrees.
    OGREnvelope e;
    all.getEnvelope(&e);
    const double dy = kOutlineMargin / kMetresPerDegree;
    const double dx = dy / std::max(0.01, std::cos((e.MinY + e.MaxY) / 2.0 * M_PI / 180.0));
    OGRLinearRing ring;
    ring.addPoint(e.MinX - dx, e.MinY - dy);
    ring.addPoint(e.MinX - dx, e.MaxY + dy);
    ring.addPoint(e.MaxX + dx, e.MaxY + dy);
    ring.addPoint(e.MaxX + dx, e.MinY - dy);
    ring.closeRings();
    auto* box = new OGRPolygon;
    box->addRing(&ring);
    return Own(box);
}

// The named courses and clubhouses by latitude band and longitude cell, their anchors found
// once: the nearest within kNameReach of a course's centre looks at the cells that reach can
// touch, not at every place of the source.
class NamedPlaces {
public:
    explicit NamedPlaces(const std::vector<const Feature*>& named) {
        for (std::size_t i = 0; i < named.size(); ++i) {
            const auto at = AnchorOf(*named[i]->Geometry);
            if (!at) continue;
            _places.push_back({named[i], *at});
            if (OnEarth(*at)) {
                _cells[CellOf(*at)].push_back(_places.size() - 1);
            } else {
                _elsewhere.push_back(_places.size() - 1);
            }
        }
    }

    // The nearest within kNameReach and how far, the last of equally near ones as the source
    // orders them; none beyond.
    std::pair<const Feature*, double> Nearest(const OGRPoint& centre) const {
        std::vector<std::size_t> candidates;
        const double latReach = kNameReach / kMetresPerDegree * kSlack;
        const double poleward = std::abs(centre.getY()) + latReach;
        if (!OnEarth(centre) || poleward >= kFarNorth) {
            for (std::size_t i = 0; i < _places.size(); ++i) candidates.push_back(i);
        } else {
            const double lonReach = latReach / std::cos(poleward * M_PI / 180.0);
            const auto [x0, y0] =
                CellOf(OGRPoint(centre.getX() - lonReach, centre.getY() - latReach));
            const auto [x1, y1] =
                CellOf(OGRPoint(centre.getX() + lonReach, centre.getY() + latReach));
            for (long x = x0; x <= x1; ++x) {
                for (long y = y0; y <= y1; ++y) {
                    const auto it = _cells.find({x, y});
                    if (it != _cells.end())
                        candidates.insert(candidates.end(), it->second.begin(), it->second.end());
                }
            }
            candidates.insert(candidates.end(), _elsewhere.begin(), _elsewhere.end());
            std::sort(candidates.begin(), candidates.end());
        }
        const Feature* nearest = nullptr;
        double best = kNameReach;
        for (std::size_t i : candidates) {
            const OGRPoint& at = _places[i].At;
            const double d = Haversine(centre.getX(), centre.getY(), at.getX(), at.getY());
            if (d <= best) {
                best = d;
                nearest = _places[i].Place;
            }
        }
        return {nearest, best};
    }

private:
    static constexpr double kCell = 0.05;   // degrees, some 5 km north to south
    static constexpr double kSlack = 1.01;  // over the reach, for the haversine's curvature
    // Nearer the poles the cells a reach touches grow too wide: every place is looked at.
    static constexpr double kFarNorth = 89.0;
    static bool OnEarth(const OGRPoint& p) {
        return std::abs(p.getX()) <= 180.0 && std::abs(p.getY()) <= kFarNorth;
    }
    static std::pair<long, long> CellOf(const OGRPoint& p) {
        return {static_cast<long>(std::floor(p.getX() / kCell)),
                static_cast<long>(std::floor(p.getY() / kCell))};
    }
    struct Place {
        const Feature* Place;
        OGRPoint At;
    };
    std::vector<Place> _places;
    std::vector<std::size_t> _elsewhere;  // anchors off the earth's degrees, or by a pole
    std::map<std::pair<long, long>, std::vector<std::size_t>> _cells;
};

// The course's name: the golf:course:name most of its lines carry, else that of the nearest
// named course or clubhouse within kNameReach, else where it lies.
std::pair<std::string, std::string> NameOf(const std::vector<Feature*>& lines,
                                           const NamedPlaces& named, const OGRPoint& centre) {
    std::map<std::string, int> tagged;
    for (const Feature* f : lines) {
        if (const std::string n = Tag(*f, "golf:course:name"); !n.empty()) ++tagged[n];
    }
    if (!tagged.empty()) {
        const auto most =
            std::max_element(tagged.begin(), tagged.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        return {most->first, "golf:course:name of its lines"};
    }
    if (const auto [nearest, metres] = named.Nearest(centre); nearest) {
        return {
            Tag(*nearest, "name"),
            fmt::format("the name of {}, {:.0f} m from its lines' centre", nearest->Id, metres)};
    }
    return {fmt::format("unnamed course near {:.4f}, {:.4f}", centre.getY(), centre.getX()),
            fmt::format("no course name on its lines nor a named course or clubhouse within {} m",
                        kNameReach)};
}

}  // namespace

std::deque<LineCourse> GroupHoleLines(const std::vector<Feature*>& outside,
                                      const std::vector<const Feature*>& named) {
    std::vector<Feature*> lines;
    std::vector<std::vector<OGRPoint>> ends;
    for (Feature* f : outside) {
        if (f->What != Kind::HoleLine) continue;
        auto e = EndsOf(*f);
        if (e.empty()) continue;
        lines.push_back(f);
        ends.push_back(std::move(e));
    }
    UnionFind groups(lines.size());
    ChainByEnds(ends, groups);
    std::map<std::size_t, std::vector<Feature*>> byRoot;
    for (std::size_t i = 0; i < lines.size(); ++i) byRoot[groups.Root(i)].push_back(lines[i]);

    const NamedPlaces places(named);
    std::deque<LineCourse> out;
    for (auto& [root, members] : byRoot) {
        LineCourse& course = out.emplace_back();
        course.Lines = std::move(members);
        const Feature* first = *std::min_element(
            course.Lines.begin(), course.Lines.end(),
            [](const Feature* a, const Feature* b) { return IdBefore(a->Id, b->Id); });
        course.Outline.Id = "lines/" + first->Id;
        course.Outline.What = Kind::Outline;
        course.Outline.Geometry = OutlineAround(course.Lines);
        OGREnvelope e;
        course.Outline.Geometry->getEnvelope(&e);
        const OGRPoint centre((e.MinX + e.MaxX) / 2.0, (e.MinY + e.MaxY) / 2.0);
        auto [name, from] = NameOf(course.Lines, places, centre);
        course.Outline.Tags["name"] = std::move(name);
        course.NameFrom = std::move(from);
    }
    std::sort(out.begin(), out.end(), [](const LineCourse& a, const LineCourse& b) {
        return IdBefore(a.Outline.Id.substr(6), b.Outline.Id.substr(6));
    });
    return out;
}

}  // namespace golfview::tools::import
