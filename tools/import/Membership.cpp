/*
 * Sorts the source's features into golf courses and picks one of them on request. FindCourses
 * gives features to the smallest outline that holds their anchor, then has the hole lines left
 * over chained into courses of their own, whose hulls take in what else lies in them. Only when
 * these member lists are complete do BorrowAtLineEnds and NoteLinesEndingElsewhere run, since both
 * ask which course holds a feature. The result points into the source's feature vector, which must
 * neither grow nor be destroyed while the courses are in use. Two grids in degrees keep the point
 * and distance searches local.
 */
#include "Membership.h"

#include "LineCourses.h"

#include <fmt/format.h>
#include <ogr_api.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace golfview::tools::import {
namespace {

// Outlines by the cells of a grid their boxes reach, each prepared for many containment tests.
class OutlineIndex {
public:
    // Files an outline in the cells its box touches, so a lookup reads one cell plus the list of
    // the large. The index keeps pointers to the outlines, which must outlive it.
    explicit OutlineIndex(const std::vector<const Feature*>& outlines) {
        for (const Feature* o : outlines) {
            Entry entry{o, {}, 0.0, nullptr};
            o->Geometry->getEnvelope(&entry.Box);
            // The area is planar, in square degrees. It serves only to rank outlines that hold the
            // same point, where a degree's length is nearly the same for all of them.
            entry.Area = OGR_G_Area(OGRGeometry::ToHandle(o->Geometry.get()));
            entry.Prepared.reset(
                OGRCreatePreparedGeometry(OGRGeometry::ToHandle(o->Geometry.get())));
            _entries.push_back(std::move(entry));
        }
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            const OGREnvelope& e = _entries[i].Box;
            // An outline wider than a whole grid of cells goes to the list of the large.
            const bool finite = std::isfinite(e.MinX) && std::isfinite(e.MaxX) &&
                                std::isfinite(e.MinY) && std::isfinite(e.MaxY);
            // The width limit is 64 cells of 0.05 degrees, or 3.2 degrees, on each axis, which
            // keeps one outline to at most 65 by 65 cells. Boxes that are not finite must turn off
            // here too, because casting such a value to long in CellOf is undefined.
            if (!finite || (e.MaxX - e.MinX) / kCell > kMaxCells ||
                (e.MaxY - e.MinY) / kCell > kMaxCells) {
                _large.push_back(i);
                continue;
            }
            // Both ends are included: a box from 10.02 to 10.11 degrees covers the cells 200, 201
            // and 202.
            for (long x = CellOf(e.MinX); x <= CellOf(e.MaxX); ++x)
                for (long y = CellOf(e.MinY); y <= CellOf(e.MaxY); ++y) _cells[{x, y}].push_back(i);
        }
    }

    // The smallest outline that holds the point, if any.
    const Feature* SmallestAround(const OGRPoint& at) const {
        const Entry* best = nullptr;
        auto test = [&](std::size_t i) {
            const Entry& o = _entries[i];
            // The box test is cheap and spares most of the outlines in a shared cell the exact
            // test.
            if (at.getX() < o.Box.MinX || at.getX() > o.Box.MaxX || at.getY() < o.Box.MinY ||
                at.getY() > o.Box.MaxY) {
                return;
            }
            // An outline no smaller than the best so far cannot win, so it is dropped before the
            // costly containment test. Of equally large outlines the one tested first stays: the
            // grid's before the large ones, and within each list the order given to the
            // constructor.
            if (best && o.Area >= best->Area) return;
            // Prepared is null when the prepared form could not be made; the plain test then
            // answers instead. Containment leaves out the boundary, so a point exactly on an
            // outline's edge is not held by it.
            const bool inside = o.Prepared ? OGRPreparedGeometryContains(
                                                 o.Prepared.get(),
                                                 OGRGeometry::ToHandle(const_cast<OGRPoint*>(&at)))
                                           : o.Outline->Geometry->Contains(&at);
            if (inside) best = &o;
        };
        if (std::isfinite(at.getX()) && std::isfinite(at.getY())) {
            if (const auto it = _cells.find({CellOf(at.getX()), CellOf(at.getY())});
                it != _cells.end()) {
                for (std::size_t i : it->second) test(i);
            }
        }
        // Large outlines are in no cell, so they are tested for each point, even one whose cell is
        // empty.
        for (std::size_t i : _large) test(i);
        return best ? best->Outline : nullptr;
    }

private:
    static constexpr double kCell = 0.05;  // degrees
    static constexpr double kMaxCells = 64;
    // Rounds down rather than towards zero, so the cells on either side of a meridian or the
    // equator stay apart: -0.01 falls in cell -1 and 0.01 in cell 0.
    static long CellOf(double v) { return static_cast<long>(std::floor(v / kCell)); }

    struct Entry {
        const Feature* Outline;
        OGREnvelope Box;
        double Area;
        OGRPreparedGeometryUniquePtr Prepared;
    };
    std::vector<Entry> _entries;
    // Positions in _entries, as in the cells below, so they hold however the vector was moved
    // while it grew.
    std::vector<std::size_t> _large;
    std::map<std::pair<long, long>, std::vector<std::size_t>> _cells;
};

// Works byte by byte: in the default C locale only the letters A to Z change, and the bytes of
// accented UTF-8 letters stay as they are. The lambda takes unsigned char because std::tolower is
// undefined for negative values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Only an area can hold features. An outline mapped as a point or line makes no course, and
// FindCourses does not make it a member of one either.
bool IsOutline(const Feature& f) {
    const auto type = wkbFlatten(f.Geometry->getGeometryType());
    return f.What == Kind::Outline && (type == wkbPolygon || type == wkbMultiPolygon);
}

// Features that may lend a course made of hole lines its name.
std::vector<const Feature*> NamedPlaces(const Source& source) {
    std::vector<const Feature*> named;
    for (const Feature& f : source.Features) {
        if (Tag(f, "name").empty()) continue;
        // The geometry type does not matter here, unlike in IsOutline: a course mapped as a mere
        // point can still lend its name.
        if (f.What == Kind::Outline || Tag(f, "golf") == "clubhouse") named.push_back(&f);
    }
    return named;
}

// ---- features at the ends of another course's hole lines -----------------------------------
// An outline drawn too tight, or two that touch, can leave a hole's green in another course
// than its line: the line's course takes a copy of what lies at its ends.

// Greens and tees this near a hole line's end come with it, in metres (the placing rules' own
// reach for greens and tees).
constexpr double kAtLineEnd = 30.0;
constexpr double kMetresPerDegree = 6371008.8 * M_PI / 180.0;

// Metres from a point to a shape in longitude and latitude, near enough for tens of metres:
// east-west lengths scaled by the cosine of the point's latitude.
double RoughMetres(const OGRGeometry& g, const OGRPoint& p) {
    // At latitude 60 the cosine is 0.5, so a point 0.0004 degrees to the east counts as 0.0002
    // degrees, some 22 m. Unscaled it would come to 44 m, past kAtLineEnd.
    const double c = std::cos(p.getY() * M_PI / 180.0);
    double best = INFINITY;
    auto segment = [&](double ax, double ay, double bx, double by) {
        // Moves the origin to the point and scales the east-west part, so the distance sought is
        // that from the segment to the origin.
        ax = (ax - p.getX()) * c, bx = (bx - p.getX()) * c, ay -= p.getY(), by -= p.getY();
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        // The place along the segment nearest the origin, 0 at its start and 1 at its end, clamped
        // so it never lies beyond either. A segment without length, as a single point is passed,
        // takes 0 and avoids a division by zero.
        const double t = l2 > 0 ? std::clamp(-(ax * dx + ay * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy) * kMetresPerDegree);
    };
    // Breaks a shape down to its segments, going through rings and nested collections; a
    // std::function, because a lambda held in auto could not call itself by name. A type with no
    // branch here adds nothing, and a shape that adds nothing leaves the distance infinite, out of
    // any reach.
    std::function<void(const OGRGeometry&)> walk = [&](const OGRGeometry& part) {
        const auto type = wkbFlatten(part.getGeometryType());
        if (type == wkbPoint) {
            const OGRPoint& q = *part.toPoint();
            segment(q.getX(), q.getY(), q.getX(), q.getY());
        } else if (type == wkbLineString || type == wkbLinearRing) {
            const OGRSimpleCurve& line = *part.toSimpleCurve();
            for (int i = 0; i + 1 < line.getNumPoints(); ++i)
                segment(line.getX(i), line.getY(i), line.getX(i + 1), line.getY(i + 1));
        } else if (type == wkbPolygon) {
            for (const OGRLinearRing* ring : *part.toPolygon()) walk(*ring);
        } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
            for (const OGRGeometry* each : *part.toGeometryCollection()) walk(*each);
        }
    };
    walk(g);
    // The walk measures to the edges only, so a point in the middle of a large green would seem
    // far from it; inside an area the distance is zero.
    if (g.getDimension() == 2 && g.Contains(&p)) return 0.0;
    return best;
}

// Greens, pins and tees by the cells of a grid, with the course that holds each.
class EndFeatures {
public:
    // The course is an index into Courses::List, or -1 for a feature in no course.
    void Add(const Feature* f, int course) {
        OGREnvelope e;
        f->Geometry->getEnvelope(&e);
        if (!std::isfinite(e.MinX) || (e.MaxX - e.MinX) > kCell * 4 ||
            (e.MaxY - e.MinY) > kCell * 4)
            return;  // no green, pin or tee is kilometres wide
        for (long x = CellOf(e.MinX); x <= CellOf(e.MaxX); ++x)
            for (long y = CellOf(e.MinY); y <= CellOf(e.MaxY); ++y)
                _cells[{x, y}].push_back({f, course});
    }
    template <typename Visit>
    void Near(const OGRPoint& p, Visit visit) const {
        // Visits candidates from the point's cell and the eight around it without measuring them:
        // the visitor must check the distance itself. A feature filed in several cells is visited
        // once.
        if (!std::isfinite(p.getX()) || !std::isfinite(p.getY())) return;
        std::set<const Feature*> seen;
        for (long dx = -1; dx <= 1; ++dx) {
            for (long dy = -1; dy <= 1; ++dy) {
                const auto it = _cells.find({CellOf(p.getX()) + dx, CellOf(p.getY()) + dy});
                if (it == _cells.end()) continue;
                for (const auto& [f, course] : it->second) {
                    if (seen.insert(f).second) visit(f, course);
                }
            }
        }
    }

private:
    static constexpr double kCell = 0.01;  // degrees: far more than kAtLineEnd
    static long CellOf(double v) { return static_cast<long>(std::floor(v / kCell)); }
    std::map<std::pair<long, long>, std::vector<std::pair<const Feature*, int>>> _cells;
};

void BorrowAtLineEnds(Source& source, Courses& courses) {
    std::map<const Feature*, int> courseOf;
    for (std::size_t i = 0; i < courses.List.size(); ++i) {
        for (const Feature* f : courses.List[i].Members) courseOf[f] = static_cast<int>(i);
    }
    // Built from the source's features before any copy is made, so copies are never borrowed in
    // turn, while one green can still be copied into several courses.
    EndFeatures index;
    for (const Feature& f : source.Features) {
        if (f.What != Kind::Green && f.What != Kind::Pin && f.What != Kind::Tee) continue;
        const auto it = courseOf.find(&f);
        index.Add(&f, it == courseOf.end() ? -1 : it->second);
    }
    for (std::size_t i = 0; i < courses.List.size(); ++i) {
        Course& course = courses.List[i];
        // Keyed by address, which is the source's order: the features lie in one vector.
        std::map<const Feature*, std::string> wanted;
        auto describe = [&](int holder) {
            return holder < 0 ? std::string("in no course")
                              : "in the course " +
                                    courses.List[static_cast<std::size_t>(holder)].Outline->Id;
        };
        // Only collects what to copy. Adding to Members here would invalidate the loop's
        // iterators.
        for (const Feature* line : course.Members) {
            if (line->What != Kind::HoleLine) continue;
            const OGRLineString* l = LineOf(*line->Geometry);
            if (!l || l->getNumPoints() < 2) continue;
            OGRPoint ends[2];
            l->StartPoint(&ends[0]);
            l->EndPoint(&ends[1]);
            for (const OGRPoint& end : ends) {
                std::vector<const Feature*> greens;
                index.Near(end, [&](const Feature* f, int holder) {
                    // Pins are passed over at first: one comes only with a borrowed green that
                    // contains it, however near the line's end it stands.
                    if (holder == static_cast<int>(i) || f->What == Kind::Pin) return;
                    if (RoughMetres(*f->Geometry, end) > kAtLineEnd) return;
                    // emplace keeps the first reason, so a feature reached from several line ends
                    // is still copied once.
                    wanted.emplace(f,
                                   fmt::format("lies {} at an end of this course's hole line {}: "
                                               "a copy came with it",
                                               describe(holder), line->Id));
                    if (f->What == Kind::Green) greens.push_back(f);
                });
                for (const Feature* g : greens) {
                    index.Near(end, [&](const Feature* f, int holder) {
                        if (holder == static_cast<int>(i) || f->What != Kind::Pin) return;
                        if (!g->Geometry->Contains(f->Geometry.get())) return;
                        wanted.emplace(f, fmt::format("lies {} in the green {} that came with "
                                                      "this course's hole line {}: a copy came too",
                                                      describe(holder), g->Id, line->Id));
                    });
                }
            }
        }
        for (const auto& [f, why] : wanted) {
            // Members and Borrowed keep the copy's address, so Copies must be a container that
            // leaves its elements in place as it grows. The geometry is cloned, so the copy shares
            // none with the original.
            Feature& copy = courses.Copies.emplace_back();
            copy.Id = f->Id;
            copy.Tags = f->Tags;
            copy.What = f->What;
            copy.Geometry = Own(f->Geometry->clone());
            course.Members.push_back(&copy);
            course.Borrowed.emplace_back(&copy, why);
        }
    }
}

// A line belongs to the course that holds its first point: the course whose outline holds its
// last point hears of it, so its report does not leave the line's green unexplained.
void NoteLinesEndingElsewhere(const std::vector<const Feature*>& outlines, Courses& courses) {
    // Holds the courses with an outline in the source as well as those made from lines, but only
    // the former can receive a note, since the index below is built from the source's outlines
    // alone.
    std::map<const Feature*, std::size_t> courseOfOutline;
    std::map<const Feature*, std::size_t> courseOfLine;
    for (std::size_t i = 0; i < courses.List.size(); ++i) {
        courseOfOutline[courses.List[i].Outline] = i;
        for (const Feature* f : courses.List[i].Members) {
            if (f->What == Kind::HoleLine) courseOfLine.emplace(f, i);
        }
    }
    std::map<const Feature*, std::string> leftOut;
    for (const auto& [line, why] : courses.HoleLinesLeftOut) leftOut.emplace(line, why);
    const OutlineIndex index(outlines);
    std::vector<std::pair<std::size_t, std::pair<const Feature*, std::string>>> notes;
    auto note = [&](const Feature* line) {
        const OGRLineString* l = LineOf(*line->Geometry);
        if (!l || l->getNumPoints() < 2) return;
        OGRPoint end;
        l->EndPoint(&end);
        const Feature* outline = index.SmallestAround(end);
        if (!outline) return;
        // The lookup cannot fail as long as FindCourses has made a course for each outline passed
        // in; at() would throw otherwise.
        const std::size_t here = courseOfOutline.at(outline);
        const auto owner = courseOfLine.find(line);
        if (owner != courseOfLine.end() && owner->second == here) return;
        const std::string why =
            owner == courseOfLine.end()
                ? "it starts outside this course's outline and belongs to no course"
                : "it starts outside this course's outline, so it belongs to the course " +
                      courses.List[owner->second].Outline->Id;
        notes.push_back({here, {line, why}});
    };
    for (const auto& [line, course] : courseOfLine) note(line);
    for (const auto& [line, why] : leftOut) note(line);
    // In the source's order: the lines lie in one vector.
    std::sort(notes.begin(), notes.end(),
              [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    // A note lands with the course where the line ends, not with the one that owns the line.
    for (auto& [course, entry] : notes) courses.List[course].LinesEndingHere.push_back(entry);
}

}  // namespace

Courses FindCourses(Source& source) {
    Courses courses;
    std::vector<const Feature*> outlines;
    for (const Feature& f : source.Features) {
        if (IsOutline(f)) outlines.push_back(&f);
    }
    std::map<const Feature*, std::vector<Feature*>> members;
    // Features with an anchor that no outline holds: the material for the courses made from hole
    // lines.
    std::vector<Feature*> outside;
    {
        const OutlineIndex index(outlines);
        for (Feature& f : source.Features) {
            // Outlines are never members, not even of a larger outline around them.
            if (f.What == Kind::Outline) continue;
            const auto anchor = AnchorOf(*f.Geometry);
            if (!anchor) {
                if (f.What == Kind::HoleLine)
                    courses.HoleLinesLeftOut.emplace_back(&f, "a geometry without a point");
                continue;
            }
            if (const Feature* outline = index.SmallestAround(*anchor)) {
                members[outline].push_back(&f);
            } else {
                outside.push_back(&f);
            }
        }
    }
    // Outlines without a feature in them become courses too, with an empty member list, in the
    // source's order. The courses made from lines follow them in the list.
    for (const Feature* o : outlines) {
        Course c;
        c.Outline = o;
        c.Members = std::move(members[o]);
        courses.List.push_back(std::move(c));
    }

    // Hole lines outside every outline: courses of their own, with what lies around them.
    std::deque<LineCourse> made = GroupHoleLines(outside, NamedPlaces(source));
    for (LineCourse& c : made) courses.MadeOutlines.push_back(std::move(c.Outline));
    // The pointers are taken only after the last outline is in, so growth of MadeOutlines cannot
    // leave them dangling. Entry i here belongs to made[i]; its outline has been moved out, but
    // its Lines and NameFrom are still intact.
    std::vector<const Feature*> madeOutlines;
    for (const Feature& o : courses.MadeOutlines) madeOutlines.push_back(&o);
    std::map<const Feature*, std::vector<Feature*>> around;
    std::map<const Feature*, const Feature*> lineCourse;
    for (std::size_t i = 0; i < made.size(); ++i) {
        for (const Feature* line : made[i].Lines) lineCourse[line] = madeOutlines[i];
    }
    const OutlineIndex index(madeOutlines);
    for (Feature* f : outside) {
        // A line belongs to the course its chain made, wherever other hulls reach.
        if (const auto it = lineCourse.find(f); it != lineCourse.end()) {
            around[it->second].push_back(f);
            continue;
        }
        if (f->What == Kind::HoleLine) continue;
        // The anchor has a value here, since only features with one were put in `outside`. What no
        // hull holds stays in no course, though BorrowAtLineEnds may already have copied it into
        // one by a line's end.
        if (const Feature* o = index.SmallestAround(*AnchorOf(*f->Geometry)))
            around[o].push_back(f);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        Course c;
        c.Outline = madeOutlines[i];
        c.Members = std::move(around[madeOutlines[i]]);
        c.FromLines = true;
        c.NameFrom = made[i].NameFrom;
        courses.List.push_back(std::move(c));
    }
    BorrowAtLineEnds(source, courses);
    NoteLinesEndingElsewhere(outlines, courses);
    return courses;
}

// Looks a course up by its exact id or by its name in any letter case. The reference returned
// points into `courses`, which must outlive it.
const Course& ChooseCourse(const Courses& courses, const std::string& sourcePath,
                           const std::string& course) {
    const Course* byId = nullptr;
    std::vector<const Course*> byName;
    for (const Course& c : courses.List) {
        if (c.Outline->Id == course) byId = &c;
        // Without the check for an empty request, it would match each course that has no name.
        if (!course.empty() && Lower(Tag(*c.Outline, "name")) == Lower(course))
            byName.push_back(&c);
    }
    // An id wins over names, even when the same text is also the name of several courses.
    if (byId) return *byId;
    // A shared name is refused rather than settled by order, and the message lists the ids to
    // choose from, such as "way/1, way/2".
    if (byName.size() > 1) {
        std::string ids;
        for (const Course* c : byName) ids += (ids.empty() ? "" : ", ") + c->Outline->Id;
        throw std::runtime_error(fmt::format("{}: {} courses are named \"{}\" ({}): give an id",
                                             sourcePath, byName.size(), course, ids));
    }
    if (byName.empty()) {
        throw std::runtime_error(
            fmt::format("{}: no course has the id or name \"{}\" (import --list shows them)",
                        sourcePath, course));
    }
    return *byName.front();
}

}  // namespace golfview::tools::import
