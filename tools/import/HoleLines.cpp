#include "HoleLines.h"

#include "Frame.h"
#include "Numbering.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace golfview::tools::import {
namespace {

// A line's end lies on a green inside it or this near it: the source's rounding, in metres.
constexpr double kOnGreen = 1.0;
// Lines whose ends lie this near one another end at one pin, in metres.
constexpr double kOnePin = 5.0;

double Dist(const OGRPoint& a, const OGRPoint& b) {
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

struct Green {
    const Feature* Shape;
    Box Around;
};

bool OnAGreen(const std::vector<Green>& greens, const OGRPoint& p) {
    for (const Green& g : greens) {
        if (p.getX() < g.Around.MinX - kOnGreen || p.getX() > g.Around.MaxX + kOnGreen ||
            p.getY() < g.Around.MinY - kOnGreen || p.getY() > g.Around.MaxY + kOnGreen) {
            continue;
        }
        if (g.Shape->Local->Distance(&p) <= kOnGreen) return true;
    }
    return false;
}

std::vector<Green> GreensOf(const std::vector<const Feature*>& members) {
    std::vector<Green> greens;
    for (const Feature* f : members) {
        if (f->What != Kind::Green || !f->Local) continue;
        const auto type = wkbFlatten(f->Local->getGeometryType());
        if (type != wkbPolygon && type != wkbMultiPolygon) continue;
        Box b;
        b.Add(*f->Local);
        greens.push_back({f, b});
    }
    return greens;
}

// Why a hole line gives no line of play, or none.
std::optional<std::string> NoLine(const Feature& f) {
    if (!f.Local) return "its geometry could not be brought into the course's frame";
    const auto type = wkbFlatten(f.Local->getGeometryType());
    if (type == wkbPolygon || type == wkbMultiPolygon)
        return "a hole mapped as an area, not as its line from tee to green";
    if (type == wkbPoint || type == wkbMultiPoint)
        return "a hole mapped as a point, not as its line from tee to green";
    const OGRLineString* line = LineOf(*f.Local);
    if (!line || line->getNumPoints() < 2 || line->get_Length() < 1.0)
        return "a hole line without two distinct points";
    return std::nullopt;
}

// Two lines one hole may hold: neither numbers them apart.
bool SameHole(const LineOfPlay& a, const LineOfPlay& b) {
    const auto na = NumberOf(*a.Line), nb = NumberOf(*b.Line);
    if (na && nb && *na != *nb) return false;
    const std::string la = LoopOf(*a.Line), lb = LoopOf(*b.Line);
    return la.empty() || lb.empty() || la == lb;
}

}  // namespace

std::vector<Hole> HolesOf(const std::vector<const Feature*>& members,
                          std::map<const Feature*, std::string>& leftOut,
                          std::vector<Change>& changes) {
    const std::vector<Green> greens = GreensOf(members);
    std::vector<LineOfPlay> lines;
    for (const Feature* f : members) {
        if (f->What != Kind::HoleLine) continue;
        if (const auto why = NoLine(*f)) {
            leftOut[f] = *why;
            continue;
        }
        LineOfPlay& l = lines.emplace_back();
        l.Line = f;
        l.Path = *LineOf(*f->Local);
        OGRPoint start, end;
        l.Path.StartPoint(&start);
        l.Path.EndPoint(&end);
        // Lines run tee to green: one that starts on a green and ends on none was drawn back.
        if (OnAGreen(greens, start) && !OnAGreen(greens, end)) {
            l.Path.reversePoints();
            l.TurnedRound = true;
            changes.push_back({f, "drawn from the green to the tee: turned round"});
        }
    }

    // Longest first, so each hole's own line is the one from the farthest tee.
    auto straight = [](const LineOfPlay& l) {
        OGRPoint a, b;
        l.Path.StartPoint(&a);
        l.Path.EndPoint(&b);
        return Dist(a, b);
    };
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return straight(lines[a]) > straight(lines[b]);
    });
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i : order) {
        OGRPoint end;
        lines[i].Path.EndPoint(&end);
        bool joined = false;
        for (auto& group : groups) {
            OGRPoint own;
            lines[group.front()].Path.EndPoint(&own);
            if (Dist(end, own) <= kOnePin && SameHole(lines[group.front()], lines[i])) {
                group.push_back(i);
                joined = true;
                break;
            }
        }
        if (!joined) groups.push_back({i});
    }
    // Holes in the order of their first lines in the source.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
    });

    std::vector<Hole> holes;
    for (auto& group : groups) {
        Hole& h = holes.emplace_back();
        // Its own line first, the others in the source's order.
        std::sort(group.begin() + 1, group.end());
        for (std::size_t i : group) h.Lines.push_back(lines[i]);
        h.Line = h.Lines.front().Line;
        h.Lines.front().Path.StartPoint(&h.Start);
        h.Lines.front().Path.EndPoint(&h.End);
        for (const LineOfPlay& l : h.Lines) {
            if (l.TurnedRound)
                h.Warnings.push_back(l.Line->Id +
                                     " was drawn from the green to the tee: turned round");
        }
        for (std::size_t k = 1; k < h.Lines.size(); ++k) {
            const std::string what = fmt::format(
                "ends within {} m of {}'s end (one pin): one hole, the tee of the farther line "
                "starts it, this line's tee is another",
                kOnePin, h.Line->Id);
            changes.push_back({h.Lines[k].Line, what});
            h.Warnings.push_back(
                fmt::format("{} merged: it ends by the same pin", h.Lines[k].Line->Id));
        }
    }
    return holes;
}

}  // namespace golfview::tools::import
