#include "CourseImport.h"

#include "coursedata/CourseShapeInfo.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapefileWriter.h"

#include <fmt/format.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>

namespace golfview::tools {
namespace fs = std::filesystem;
namespace {

// Limits of the placing rules, in metres (docs/IMPORT.md).
constexpr double kGreenAtLineEnd = 30.0;
constexpr double kTeeToLine = 30.0;
constexpr double kFairwayToLine = 30.0;
constexpr double kSharedFairwayRun = 40.0;
constexpr double kBunkerToHole = 30.0;
constexpr double kTreeToLine = 60.0;
constexpr double kHoleBoxMargin = 30.0;
constexpr double kPointTeeHalfSide = 3.0;
constexpr double kDitchHalfWidth = 1.0;
constexpr double kLineEndGreenRadius = 12.0;
constexpr double kRepeatedVertex = 0.01;
constexpr double kLeastArea = 0.5;
constexpr int kHolesPerFolder = 18;

// GDAL's own warnings (a ring that crosses itself, ...) would reach stderr unasked: what they
// say is in the report, as what was repaired.
void RegisterOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

using GeometryPtr = std::unique_ptr<OGRGeometry, void (*)(OGRGeometry*)>;
GeometryPtr Own(OGRGeometry* g) {
    return {g, [](OGRGeometry* p) { OGRGeometryFactory::destroyGeometry(p); }};
}

enum class Kind { Outline, HoleLine, Tee, Green, Fairway, Bunker, Water, Path, Pin, Tree, Other };

struct Feature {
    std::string Id;
    std::map<std::string, std::string> Tags;
    GeometryPtr Geometry{nullptr, nullptr};  // longitude/latitude
    GeometryPtr Local{nullptr, nullptr};     // metres, in the course's frame
    Kind What = Kind::Other;
    std::string Why;  // for a feature left out
};

std::string Tag(const Feature& f, const std::string& key) {
    const auto it = f.Tags.find(key);
    return it == f.Tags.end() ? std::string() : it->second;
}

// OSM XML through GDAL keeps most tags in one hstore text: "key"=>"value","key"=>"value".
void ReadOtherTags(const std::string& text, std::map<std::string, std::string>& tags) {
    std::size_t i = 0;
    auto quoted = [&](std::string& out) {
        while (i < text.size() && text[i] != '"') ++i;
        if (i >= text.size()) return false;
        ++i;
        out.clear();
        while (i < text.size() && text[i] != '"') {
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            out += text[i++];
        }
        if (i >= text.size()) return false;
        ++i;
        return true;
    };
    std::string key, value;
    while (quoted(key)) {
        const std::size_t arrow = text.find("=>", i);
        if (arrow == std::string::npos) return;
        i = arrow + 2;
        if (!quoted(value)) return;
        tags.emplace(key, value);
    }
}

bool IsAreaKind(Kind k) {
    return k == Kind::Outline || k == Kind::Tee || k == Kind::Green || k == Kind::Fairway ||
           k == Kind::Bunker || k == Kind::Water;
}

Kind KindOf(const Feature& f) {
    const std::string golf = Tag(f, "golf");
    if (Tag(f, "leisure") == "golf_course") return Kind::Outline;
    if (golf == "hole") return Kind::HoleLine;
    if (golf == "tee") return Kind::Tee;
    if (golf == "green") return Kind::Green;
    if (golf == "fairway") return Kind::Fairway;
    if (golf == "bunker") return Kind::Bunker;
    if (golf == "water_hazard" || golf == "lateral_water_hazard") return Kind::Water;
    if (golf == "cartpath") return Kind::Path;
    if (golf == "pin") return Kind::Pin;
    if (Tag(f, "natural") == "tree") return Kind::Tree;
    return Kind::Other;
}

std::string IdOf(OGRFeature& feature, OGRLayer& layer) {
    auto field = [&](const char* name) -> std::string {
        const int i = feature.GetFieldIndex(name);
        return i >= 0 && feature.IsFieldSetAndNotNull(i) ? feature.GetFieldAsString(i) : "";
    };
    const std::string type = field("osm_type"), osmId = field("osm_id"), way = field("osm_way_id");
    if (!type.empty() && !osmId.empty()) return type + "/" + osmId;
    const std::string id = field("id");
    if (id.find('/') != std::string::npos) return id;
    if (!way.empty()) return "way/" + way;
    const std::string layerName = layer.GetName();
    if (!osmId.empty()) {
        if (layerName == "points") return "node/" + osmId;
        if (layerName == "lines") return "way/" + osmId;
        if (layerName == "multipolygons" || layerName == "multilinestrings" ||
            layerName == "other_relations") {
            return "relation/" + osmId;
        }
        return layerName + "/" + osmId;
    }
    return fmt::format("{}/{}", layerName, feature.GetFID());
}

struct Source {
    std::vector<Feature> Features;
    bool FromOpenStreetMap = false;
};

Source ReadSource(const std::string& path) {
    RegisterOnce();
    if (!fs::is_regular_file(path)) throw std::runtime_error(path + ": no such file");
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                              nullptr, nullptr, nullptr));
    if (!ds) {
        throw std::runtime_error(
            fmt::format("{}: not a vector source GDAL reads ({})", path, CPLGetLastErrorMsg()));
    }
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    Source source;
    source.FromOpenStreetMap = std::string(ds->GetDriverName()) == "OSM";
    std::map<OGRLayer*, std::unique_ptr<OGRCoordinateTransformation>> transforms;
    ds->ResetReading();
    CPLErrorReset();
    OGRLayer* layer = nullptr;
    while (OGRFeatureUniquePtr feature{ds->GetNextFeature(&layer, nullptr, nullptr, nullptr)}) {
        OGRGeometry* geometry = feature->GetGeometryRef();
        if (!geometry || geometry->IsEmpty()) continue;
        Feature f;
        const OGRFeatureDefn* defn = feature->GetDefnRef();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            if (!feature->IsFieldSetAndNotNull(i)) continue;
            const std::string name = defn->GetFieldDefn(i)->GetNameRef();
            if (name == "other_tags") {
                ReadOtherTags(feature->GetFieldAsString(i), f.Tags);
            } else {
                f.Tags[name] = feature->GetFieldAsString(i);
            }
        }
        if (f.Tags.count("osm_id") || f.Tags.count("osm_type")) source.FromOpenStreetMap = true;
        f.Id = IdOf(*feature, *layer);
        f.Geometry = Own(geometry->clone());
        const OGRSpatialReference* srs = layer->GetSpatialRef();
        if (srs && !srs->IsSame(&wgs84)) {
            auto& transform = transforms[layer];
            if (!transform) {
                transform.reset(OGRCreateCoordinateTransformation(srs, &wgs84));
                if (!transform) {
                    throw std::runtime_error(fmt::format(
                        "{}: layer {} has a coordinate system that cannot be turned into "
                        "longitude and latitude",
                        path, layer->GetName()));
                }
            }
            if (f.Geometry->transform(transform.get()) != OGRERR_NONE) continue;
        }
        f.Geometry->assignSpatialReference(nullptr);
        f.What = KindOf(f);
        // OSM XML gives a closed way as a line unless its tags are on GDAL's list of areas,
        // and golf=* is not: a closed way of an area tag is that area.
        if (IsAreaKind(f.What) && wkbFlatten(f.Geometry->getGeometryType()) == wkbLineString) {
            const OGRLineString& line = *f.Geometry->toLineString();
            if (line.getNumPoints() >= 4 && line.get_IsClosed()) {
                auto* ring = new OGRLinearRing;
                ring->addSubLineString(&line);
                auto* polygon = new OGRPolygon;
                polygon->addRingDirectly(ring);
                f.Geometry = Own(polygon);
            }
        }
        source.Features.push_back(std::move(f));
    }
    // A reader that fails part-way ends the features early: the course would lose them unsaid.
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        throw std::runtime_error(
            fmt::format("{}: GDAL could not read it whole: {}", path, CPLGetLastErrorMsg()));
    }
    return source;
}

// The number a hole line carries in `ref`, else the first number in its name ("Hole 7", "7").
std::optional<int> NumberOf(const Feature& line) {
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

// A point a feature is placed by: polygons by a point on their surface, lines by their start.
std::optional<OGRPoint> AnchorOf(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPoint) return *g.toPoint();
    if (type == wkbLineString) {
        OGRPoint p;
        g.toLineString()->StartPoint(&p);
        return p;
    }
    if (type == wkbMultiLineString && !g.toMultiLineString()->IsEmpty()) {
        OGRPoint p;
        g.toMultiLineString()->getGeometryRef(0)->StartPoint(&p);
        return p;
    }
    GeometryPtr inside = Own(OGRGeometry::FromHandle(
        OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&g)))));
    if (inside && wkbFlatten(inside->getGeometryType()) == wkbPoint) return *inside->toPoint();
    return std::nullopt;
}

std::vector<const Feature*> Outlines(const Source& source) {
    std::vector<const Feature*> out;
    for (const Feature& f : source.Features) {
        const auto type = wkbFlatten(f.Geometry->getGeometryType());
        if (f.What == Kind::Outline && (type == wkbPolygon || type == wkbMultiPolygon))
            out.push_back(&f);
    }
    return out;
}

// The outline each feature lies in: the smallest that holds its anchor, so a course inside a
// larger one keeps its own features.
std::map<const Feature*, std::vector<Feature*>> Members(Source& source) {
    const auto outlines = Outlines(source);
    std::map<const Feature*, std::vector<Feature*>> members;
    for (const Feature* o : outlines) members[o];
    for (Feature& f : source.Features) {
        if (f.What == Kind::Outline) continue;
        const auto anchor = AnchorOf(*f.Geometry);
        if (!anchor) continue;
        const Feature* best = nullptr;
        double bestArea = 0.0;
        for (const Feature* o : outlines) {
            OGREnvelope e;
            o->Geometry->getEnvelope(&e);
            if (anchor->getX() < e.MinX || anchor->getX() > e.MaxX || anchor->getY() < e.MinY ||
                anchor->getY() > e.MaxY) {
                continue;
            }
            if (!o->Geometry->Contains(&*anchor)) continue;
            const double area = OGR_G_Area(OGRGeometry::ToHandle(o->Geometry.get()));
            if (!best || area < bestArea) {
                best = o;
                bestArea = area;
            }
        }
        if (best) members[best].push_back(&f);
    }
    return members;
}

ImportedCourseEntry EntryOf(const Feature& outline, const std::vector<Feature*>& members) {
    ImportedCourseEntry entry{outline.Id, Tag(outline, "name"), 0, 0};
    for (const Feature* f : members) {
        if (f->What != Kind::HoleLine) continue;
        ++entry.HoleLines;
        if (NumberOf(*f)) ++entry.NumberedHoleLines;
    }
    return entry;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// ---- the course's metric frame -------------------------------------------------------------

class Frame {
public:
    explicit Frame(const OGRGeometry& outline) {
        OGREnvelope e;
        outline.getEnvelope(&e);
        _lon = (e.MinX + e.MaxX) / 2.0;
        _lat = (e.MinY + e.MaxY) / 2.0;
        OGRSpatialReference wgs84, local;
        wgs84.SetWellKnownGeogCS("WGS84");
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        local.importFromProj4(
            fmt::format("+proj=aeqd +lat_0={:.9f} +lon_0={:.9f} +datum=WGS84 +units=m", _lat, _lon)
                .c_str());
        local.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        _to.reset(OGRCreateCoordinateTransformation(&wgs84, &local));
        _back.reset(OGRCreateCoordinateTransformation(&local, &wgs84));
        if (!_to || !_back) throw std::runtime_error("cannot make the course's metric frame");
    }
    GeometryPtr ToLocal(const OGRGeometry& g) const {
        GeometryPtr out = Own(g.clone());
        if (out->transform(_to.get()) != OGRERR_NONE) return Own(nullptr);
        return out;
    }
    ShapePoint ToDegrees(double x, double y) const {
        double px = x, py = y;
        _back->Transform(1, &px, &py);
        return {px, py, 0.0};
    }
    void ToLocal(double& lon, double& lat) const { _to->Transform(1, &lon, &lat); }

private:
    double _lon = 0.0, _lat = 0.0;
    std::unique_ptr<OGRCoordinateTransformation> _to, _back;
};

// ---- geometry repair -----------------------------------------------------------------------

using Ring = std::vector<std::pair<double, double>>;

struct Repaired {
    std::vector<Ring> Rings;  // outer rings only, in metres
    int InnerRingsLeftOut = 0;
    bool WasInvalid = false;
};

Ring Dedupe(const OGRLineString& line) {
    Ring ring;
    for (int i = 0; i < line.getNumPoints(); ++i) {
        const double x = line.getX(i), y = line.getY(i);
        if (!ring.empty() &&
            std::hypot(x - ring.back().first, y - ring.back().second) < kRepeatedVertex) {
            continue;
        }
        ring.emplace_back(x, y);
    }
    return ring;
}

double SignedArea(const Ring& ring) {
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return a / 2.0;
}

void AddPolygons(const OGRGeometry& g, Repaired& out) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPolygon) {
        const OGRPolygon& polygon = *g.toPolygon();
        if (polygon.IsEmpty()) return;
        Ring ring = Dedupe(*polygon.getExteriorRing());
        if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
        if (ring.size() >= 3 && std::abs(SignedArea(ring)) >= kLeastArea) {
            out.Rings.push_back(std::move(ring));
            out.InnerRingsLeftOut += polygon.getNumInteriorRings();
        }
    } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
        for (const OGRGeometry* part : *g.toGeometryCollection()) AddPolygons(*part, out);
    }
}

Repaired RepairArea(const OGRGeometry& local) {
    Repaired out;
    GeometryPtr valid = Own(nullptr);
    if (!local.IsValid()) {
        out.WasInvalid = true;
        valid = Own(local.MakeValid());
    }
    AddPolygons(valid ? *valid : local, out);
    return out;
}

// ---- holes ---------------------------------------------------------------------------------

struct Hole {
    const Feature* Line = nullptr;
    int Number = 0;
    std::string NumberedBy;  // "ref", "name" or "route"
    OGRPoint Start, End;
    std::vector<const Feature*> Tees, Greens, Fairways, Bunkers, Trees;
    std::map<const Feature*, const Feature*> PinOfGreen;
};

const OGRLineString* LineOf(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbLineString) return g.toLineString();
    if (type == wkbMultiLineString && !g.toMultiLineString()->IsEmpty())
        return g.toMultiLineString()->getGeometryRef(0);
    return nullptr;
}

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

// Numbers: a line's own number (ref, else name) where it has one not taken by an earlier line;
// the rest follow the route — from hole 1 (or the tee nearest the clubhouse, or the first line),
// each next hole is the line not yet visited whose tee lies nearest the last green — and take
// the smallest free number above the hole before them on the route.
void NumberHoles(std::vector<Hole>& holes, const std::vector<const Feature*>& members) {
    std::set<int> taken;
    for (Hole& h : holes) {
        if (const auto n = NumberOf(*h.Line); n && !taken.count(*n)) {
            h.Number = *n;
            h.NumberedBy = Tag(*h.Line, "ref").empty() ? "name" : "ref";
            taken.insert(*n);
        }
    }
    if (holes.empty()) return;
    std::size_t first = 0;
    bool found = false;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (holes[i].Number == 1) {
            first = i;
            found = true;
        }
    }
    if (!found) {
        for (const Feature* f : members) {
            if (Tag(*f, "golf") != "clubhouse" || !f->Local) continue;
            const auto club = AnchorOf(*f->Local);
            if (!club) continue;
            double best = INFINITY;
            for (std::size_t i = 0; i < holes.size(); ++i) {
                if (holes[i].Number != 0) continue;
                const double d = Dist(holes[i].Start, *club);
                if (d < best) {
                    best = d;
                    first = i;
                    found = true;
                }
            }
            break;
        }
    }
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
    int previous = 0;
    for (std::size_t i : route) {
        Hole& h = holes[i];
        if (h.Number == 0) {
            int n = previous + 1;
            while (taken.count(n)) ++n;
            h.Number = n;
            h.NumberedBy = "route";
            taken.insert(n);
        }
        previous = h.Number;
    }
    std::sort(holes.begin(), holes.end(),
              [](const Hole& a, const Hole& b) { return a.Number < b.Number; });
}

struct Placement {
    std::vector<Hole> Holes;
    std::vector<const Feature*> Water, Paths;
    std::map<const Feature*, std::string> LeftOut;
};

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

Placement Place(const std::vector<const Feature*>& members) {
    Placement p;
    for (const Feature* f : members) {
        if (f->What != Kind::HoleLine) continue;
        const OGRLineString* line = f->Local ? LineOf(*f->Local) : nullptr;
        if (!line || line->getNumPoints() < 2 || line->get_Length() < 1.0) {
            p.LeftOut[f] = "a hole line without two distinct points";
            continue;
        }
        Hole h;
        h.Line = f;
        line->StartPoint(&h.Start);
        line->EndPoint(&h.End);
        p.Holes.push_back(std::move(h));
    }
    NumberHoles(p.Holes, members);

    auto lineOf = [](const Hole& h) { return LineOf(*h.Line->Local); };
    std::vector<const Feature*> pins;
    for (const Feature* f : members) {
        if (f->What == Kind::Other) {
            const std::string golf = Tag(*f, "golf");
            p.LeftOut[f] = golf.empty() ? "not a golf feature the viewer shows"
                                        : "the viewer has no layer for golf=" + golf;
            continue;
        }
        if (f->What == Kind::HoleLine || !f->Local) {
            if (!f->Local)
                p.LeftOut[f] = "its geometry could not be brought into the course's frame";
            continue;
        }
        const auto type = wkbFlatten(f->Local->getGeometryType());
        const bool area = type == wkbPolygon || type == wkbMultiPolygon;
        if (IsAreaKind(f->What) && !area && !(f->What == Kind::Tee && type == wkbPoint) &&
            !(f->What == Kind::Water && (type == wkbLineString || type == wkbMultiLineString))) {
            p.LeftOut[f] = "an area tag on a geometry that is no area";
            continue;
        }
        if (p.Holes.empty() && f->What != Kind::Water && f->What != Kind::Path) {
            p.LeftOut[f] = "the course has no hole line";
            continue;
        }
        switch (f->What) {
            case Kind::Green: {
                bool placed = false;
                for (Hole& h : p.Holes) {
                    if (f->Local->Contains(&h.End) ||
                        f->Local->Distance(&h.End) <= kGreenAtLineEnd) {
                        h.Greens.push_back(f);
                        placed = true;
                    }
                }
                if (!placed)
                    p.LeftOut[f] = "no hole line ends on it or within 30 m (a practice green?)";
                break;
            }
            case Kind::Tee: {
                const auto anchor = AnchorOf(*f->Local);
                Hole* best = nullptr;
                if (anchor) {
                    best = NearestHole(p.Holes, kTeeToLine, [&](const Hole& h) {
                        const auto [_, at] = AlongLine(*lineOf(h), anchor->getX(), anchor->getY());
                        return at <= 0.5 ? f->Local->Distance(lineOf(h)) : INFINITY;
                    });
                }
                if (best) {
                    best->Tees.push_back(f);
                } else {
                    p.LeftOut[f] = "no hole line within 30 m along its first half";
                }
                break;
            }
            case Kind::Fairway: {
                Hole* best = nullptr;
                double bestRun = 0.0;
                std::vector<Hole*> shared;
                for (Hole& h : p.Holes) {
                    GeometryPtr inside = Own(f->Local->Intersection(lineOf(h)));
                    double run = 0.0;
                    if (inside && !inside->IsEmpty()) {
                        const auto t = wkbFlatten(inside->getGeometryType());
                        if (t == wkbLineString) run = inside->toLineString()->get_Length();
                        if (t == wkbMultiLineString)
                            run = inside->toMultiLineString()->get_Length();
                    }
                    if (run >= kSharedFairwayRun) shared.push_back(&h);
                    if (run > bestRun) {
                        bestRun = run;
                        best = &h;
                    }
                }
                if (!best) {
                    best = NearestHole(p.Holes, kFairwayToLine, [&](const Hole& h) {
                        return f->Local->Distance(lineOf(h));
                    });
                }
                if (!best) {
                    p.LeftOut[f] = "no hole line runs through it or within 30 m";
                } else {
                    if (std::find(shared.begin(), shared.end(), best) == shared.end())
                        shared.push_back(best);
                    for (Hole* h : shared) h->Fairways.push_back(f);
                }
                break;
            }
            case Kind::Pin:
                pins.push_back(f);
                break;
            default:
                break;
        }
    }
    // Bunkers by the hole line or its greens (so after the greens are placed); trees by the line.
    for (const Feature* f : members) {
        if (!f->Local || p.LeftOut.count(f) || p.Holes.empty()) continue;
        if (f->What == Kind::Bunker) {
            Hole* best = NearestHole(p.Holes, kBunkerToHole, [&](const Hole& h) {
                double d = f->Local->Distance(lineOf(h));
                for (const Feature* g : h.Greens)
                    d = std::min(d, f->Local->Distance(g->Local.get()));
                return d;
            });
            if (best) {
                best->Bunkers.push_back(f);
            } else {
                p.LeftOut[f] = "no hole line or green within 30 m";
            }
        } else if (f->What == Kind::Tree) {
            Hole* best = NearestHole(p.Holes, kTreeToLine,
                                     [&](const Hole& h) { return f->Local->Distance(lineOf(h)); });
            if (best) {
                best->Trees.push_back(f);
            } else {
                p.LeftOut[f] = "no hole line within 60 m";
            }
        } else if (f->What == Kind::Water) {
            p.Water.push_back(f);
        } else if (f->What == Kind::Path) {
            p.Paths.push_back(f);
        }
    }
    for (const Feature* pin : pins) {
        bool used = false;
        for (Hole& h : p.Holes) {
            for (const Feature* g : h.Greens) {
                if (g->Local->Contains(pin->Local.get())) {
                    h.PinOfGreen.emplace(g, pin);
                    used = true;
                }
            }
        }
        if (!used) p.LeftOut[pin] = "not inside a green of a hole";
    }
    return p;
}

// ---- writing -------------------------------------------------------------------------------

struct Box {
    double MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
    void Add(const OGRGeometry& g) {
        OGREnvelope e;
        g.getEnvelope(&e);
        MinX = std::min(MinX, e.MinX);
        MinY = std::min(MinY, e.MinY);
        MaxX = std::max(MaxX, e.MaxX);
        MaxY = std::max(MaxY, e.MaxY);
    }
    void Add(const Box& b) {
        MinX = std::min(MinX, b.MinX);
        MinY = std::min(MinY, b.MinY);
        MaxX = std::max(MaxX, b.MaxX);
        MaxY = std::max(MaxY, b.MaxY);
    }
    bool Overlaps(const Box& b) const {
        return MinX <= b.MaxX && b.MinX <= MaxX && MinY <= b.MaxY && b.MinY <= MaxY;
    }
};

class FolderWriter {
public:
    FolderWriter(const Frame& frame, nlohmann::json& repairs) : _frame(frame), _repairs(repairs) {}

    // Area features as polygons, outer rings clockwise as the shapefile format has them.
    void Area(const std::string& layer, const Feature& f, int hole) {
        GeometryPtr local = Own(nullptr);
        const OGRGeometry* g = f.Local.get();
        const auto type = wkbFlatten(g->getGeometryType());
        if (type == wkbPoint) {
            const OGRPoint& c = *g->toPoint();
            OGRLinearRing ring;
            const double s = kPointTeeHalfSide;
            ring.addPoint(c.getX() - s, c.getY() - s);
            ring.addPoint(c.getX() - s, c.getY() + s);
            ring.addPoint(c.getX() + s, c.getY() + s);
            ring.addPoint(c.getX() + s, c.getY() - s);
            ring.closeRings();
            auto* polygon = new OGRPolygon;
            polygon->addRing(&ring);
            local = Own(polygon);
            g = local.get();
        } else if (type == wkbLineString || type == wkbMultiLineString) {
            local = Own(g->Buffer(kDitchHalfWidth, 4));
            g = local.get();
        }
        const Repaired repaired = RepairArea(*g);
        if (repaired.WasInvalid || repaired.InnerRingsLeftOut > 0) {
            _repairs[f.Id] = {{"madeValid", repaired.WasInvalid},
                              {"innerRingsLeftOut", repaired.InnerRingsLeftOut}};
        }
        if (repaired.Rings.empty()) return;
        ShapeToWrite shape;
        shape.Type = ShapeType::Polygon;
        shape.HoleNumber = hole;
        for (Ring ring : repaired.Rings) {
            if (SignedArea(ring) > 0) std::reverse(ring.begin(), ring.end());
            auto& part = shape.Parts.emplace_back();
            for (const auto& [x, y] : ring) part.push_back(_frame.ToDegrees(x, y));
        }
        Add(layer, ShapeType::Polygon, std::move(shape));
    }
    void Line(const std::string& layer, const Feature& f, int hole) {
        ShapeToWrite shape;
        shape.Type = ShapeType::PolyLine;
        shape.HoleNumber = hole;
        auto addLine = [&](const OGRLineString& line) {
            const Ring points = Dedupe(line);
            if (points.size() < 2) return;
            auto& part = shape.Parts.emplace_back();
            for (const auto& [x, y] : points) part.push_back(_frame.ToDegrees(x, y));
        };
        const auto type = wkbFlatten(f.Local->getGeometryType());
        if (type == wkbLineString) addLine(*f.Local->toLineString());
        if (type == wkbMultiLineString) {
            for (const OGRLineString* l : *f.Local->toMultiLineString()) addLine(*l);
        }
        if (type == wkbPolygon) addLine(*f.Local->toPolygon()->getExteriorRing());
        if (!shape.Parts.empty()) Add(layer, ShapeType::PolyLine, std::move(shape));
    }
    void Point(const std::string& layer, double x, double y, int hole, ShapeType type) {
        ShapeToWrite shape;
        shape.Type = type;
        shape.HoleNumber = hole;
        shape.Points.push_back(_frame.ToDegrees(x, y));
        Add(layer, type, std::move(shape));
    }
    void Rectangle(const std::string& layer, const Box& b, int hole) {
        ShapeToWrite shape;
        shape.Type = ShapeType::Polygon;
        shape.HoleNumber = hole;
        shape.Parts.push_back({_frame.ToDegrees(b.MinX, b.MinY), _frame.ToDegrees(b.MinX, b.MaxY),
                               _frame.ToDegrees(b.MaxX, b.MaxY), _frame.ToDegrees(b.MaxX, b.MinY)});
        Add(layer, ShapeType::Polygon, std::move(shape));
    }
    void Write(const fs::path& folder) const {
        fs::create_directories(folder);
        _layers.Write(folder.string());
    }

private:
    void Add(const std::string& layer, ShapeType type, ShapeToWrite shape) {
        _layers.Add(layer, type, std::move(shape));
    }
    const Frame& _frame;
    nlohmann::json& _repairs;
    ShapefileLayers _layers;
};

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

OGRPoint CentreOf(const Feature& green, const Feature* pin) {
    if (pin) return *pin->Local->toPoint();
    OGRPoint c;
    green.Local->Centroid(&c);
    return c;
}

// Heights on the viewer's grid (a node every grid step of longitude and latitude from the
// perimeter's south-west corner), from the raster or flat.
struct Heights {
    std::string Json;
    int Nodes = 0, OutsideRaster = 0;
};

Heights SampleHeights(const Box& degrees, const std::string& dem, double flat) {
    Heights out;
    const double step = Elevation::GridStep;
    const long columns = static_cast<long>(std::floor((degrees.MaxX - degrees.MinX) / step)) + 2;
    const long rows = static_cast<long>(std::floor((degrees.MaxY - degrees.MinY) / step)) + 2;
    if (columns * rows > static_cast<long>(Elevation::kMaxGridNodes))
        throw std::runtime_error("the course is too large for the viewer's elevation grid");
    GDALDatasetUniquePtr raster;
    GDALRasterBand* band = nullptr;
    std::unique_ptr<OGRCoordinateTransformation> toRaster;
    double geo[6] = {0, 1, 0, 0, 0, 1}, inverse[6];
    int hasNoData = 0;
    double noData = 0.0;
    if (!dem.empty()) {
        if (!fs::is_regular_file(dem)) throw std::runtime_error(dem + ": no such file");
        raster.reset(GDALDataset::Open(dem.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        if (!raster || raster->GetRasterCount() < 1)
            throw std::runtime_error(dem + ": not an elevation raster GDAL reads");
        band = raster->GetRasterBand(1);
        noData = band->GetNoDataValue(&hasNoData);
        if (raster->GetGeoTransform(geo) != CE_None)
            throw std::runtime_error(dem + ": the raster has no georeferencing");
        if (!GDALInvGeoTransform(geo, inverse))
            throw std::runtime_error(dem + ": the raster's georeferencing cannot be inverted");
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (const OGRSpatialReference* srs = raster->GetSpatialRef(); srs && !srs->IsSame(&wgs84)) {
            OGRSpatialReference rasterSrs(*srs);
            rasterSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            toRaster.reset(OGRCreateCoordinateTransformation(&wgs84, &rasterSrs));
            if (!toRaster)
                throw std::runtime_error(dem + ": its coordinate system cannot be reached");
        }
    }
    auto sample = [&](double lon, double lat) -> std::optional<double> {
        if (!band) return flat;
        double x = lon, y = lat;
        if (toRaster && !toRaster->Transform(1, &x, &y)) return std::nullopt;
        // Pixel centres at +0.5: bilinear between the four around the point.
        const double px = inverse[0] + x * inverse[1] + y * inverse[2] - 0.5;
        const double py = inverse[3] + x * inverse[4] + y * inverse[5] - 0.5;
        const int w = band->GetXSize(), hgt = band->GetYSize();
        const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
        const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
        const int ya = std::clamp(y0, 0, hgt - 1), yb = std::clamp(y0 + 1, 0, hgt - 1);
        if (px < -0.5 || py < -0.5 || px > w - 0.5 || py > hgt - 0.5) return std::nullopt;
        double v[4];
        const int xs[4] = {xa, xb, xa, xb}, ys[4] = {ya, ya, yb, yb};
        for (int i = 0; i < 4; ++i) {
            if (band->RasterIO(GF_Read, xs[i], ys[i], 1, 1, &v[i], 1, 1, GDT_Float64, 0, 0) !=
                CE_None) {
                return std::nullopt;
            }
            if ((hasNoData && v[i] == noData) || !std::isfinite(v[i])) return std::nullopt;
        }
        const double fx = std::clamp(px - x0, 0.0, 1.0), fy = std::clamp(py - y0, 0.0, 1.0);
        return (v[0] * (1 - fx) + v[1] * fx) * (1 - fy) + (v[2] * (1 - fx) + v[3] * fx) * fy;
    };
    std::string& json = out.Json;
    json = "{\"type\": \"MultiPoint\", \"coordinates\": [";
    bool first = true;
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < columns; ++c) {
            const double lon = degrees.MinX + static_cast<double>(c) * step;
            const double lat = degrees.MinY + static_cast<double>(r) * step;
            const auto z = sample(lon, lat);
            if (!z) {
                ++out.OutsideRaster;
                continue;
            }
            json += fmt::format("{}[{:.9f},{:.9f},{:.2f}]", first ? "" : ",", lon, lat, *z);
            first = false;
            ++out.Nodes;
        }
    }
    json += "]}\n";
    if (!dem.empty() && out.Nodes == 0)
        throw std::runtime_error(dem + ": the raster covers none of the course");
    return out;
}

std::string NoticeText(const std::string& source, bool osm, const std::string& attribution,
                       const std::string& courseName, const std::string& courseId) {
    std::string text = fmt::format("Course: {} ({})\nMade by golfview import from {}\n\n",
                                   courseName.empty() ? "unnamed" : courseName, courseId,
                                   fs::path(source).filename().string());
    if (!attribution.empty()) {
        text += attribution + "\n";
    } else if (osm) {
        text +=
            "Data (c) OpenStreetMap contributors, available under the Open Database License "
            "(ODbL) 1.0\n(https://opendatacommons.org/licenses/odbl/). This course folder is a "
            "derived database:\nit stays under the ODbL, and anything made from it credits "
            "\"(c) OpenStreetMap contributors\".\n";
    } else {
        text +=
            "The source's licence and attribution were not given (golfview import "
            "--attribution).\n";
    }
    return text;
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

nlohmann::json FeatureJson(const Feature& f) {
    nlohmann::json j{{"id", f.Id}};
    if (const auto g = Tag(f, "golf"); !g.empty()) j["golf"] = g;
    if (const auto n = Tag(f, "name"); !n.empty()) j["name"] = n;
    return j;
}

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Outline:
            return "outline";
        case Kind::HoleLine:
            return "hole";
        case Kind::Tee:
            return "tee";
        case Kind::Green:
            return "green";
        case Kind::Fairway:
            return "fairway";
        case Kind::Bunker:
            return "bunker";
        case Kind::Water:
            return "water";
        case Kind::Path:
            return "cartpath";
        case Kind::Pin:
            return "pin";
        case Kind::Tree:
            return "tree";
        case Kind::Other:
            return "other";
    }
    return "other";
}

}  // namespace

std::vector<ImportedCourseEntry> ListCourses(const std::string& sourcePath) {
    Source source = ReadSource(sourcePath);
    const auto members = Members(source);
    std::vector<ImportedCourseEntry> list;
    for (const Feature* o : Outlines(source)) list.push_back(EntryOf(*o, members.at(o)));
    return list;
}

nlohmann::json ImportCourse(const ImportOptions& options) {
    Source source = ReadSource(options.Source);
    const auto members = Members(source);
    const Feature* outline = nullptr;
    std::vector<const Feature*> byName;
    for (const Feature* o : Outlines(source)) {
        if (o->Id == options.Course) outline = o;
        if (!options.Course.empty() && Lower(Tag(*o, "name")) == Lower(options.Course))
            byName.push_back(o);
    }
    if (!outline) {
        if (byName.size() > 1) {
            std::string ids;
            for (const Feature* o : byName) ids += (ids.empty() ? "" : ", ") + o->Id;
            throw std::runtime_error(fmt::format("{}: {} courses are named \"{}\" ({}): give an id",
                                                 options.Source, byName.size(), options.Course,
                                                 ids));
        }
        if (byName.empty()) {
            throw std::runtime_error(
                fmt::format("{}: no course has the id or name \"{}\" (import --list shows them)",
                            options.Source, options.Course));
        }
        outline = byName.front();
    }
    const Frame frame(*outline->Geometry);
    std::vector<const Feature*> course;
    for (Feature* f : members.at(outline)) {
        f->Local = frame.ToLocal(*f->Geometry);
        course.push_back(f);
    }
    Placement placement = Place(course);
    if (placement.Holes.empty()) {
        throw std::runtime_error(fmt::format("{}: the course {} has no hole line (golf=hole)",
                                             options.Source, outline->Id));
    }

    // Sets of 18 by number: 1-18, 19-36, ...
    std::map<int, std::vector<Hole*>> sets;
    for (Hole& h : placement.Holes) sets[(h.Number - 1) / kHolesPerFolder + 1].push_back(&h);
    if (options.HoleSet != 0 && !sets.count(options.HoleSet)) {
        throw std::runtime_error(fmt::format("the course {} has no hole set {} (it has {})",
                                             outline->Id, options.HoleSet, sets.size()));
    }
    const bool nested = options.HoleSet == 0 && sets.size() > 1;

    nlohmann::json report;
    report["source"] = fs::path(options.Source).filename().string();
    report["course"] = {{"id", outline->Id}, {"name", Tag(*outline, "name")}};
    report["folders"] = nlohmann::json::array();
    nlohmann::json repairs = nlohmann::json::object();
    std::map<const Feature*, std::vector<std::string>> placedIn;

    for (auto& [index, holes] : sets) {
        if (options.HoleSet != 0 && index != options.HoleSet) continue;
        const int firstNumber = (index - 1) * kHolesPerFolder + 1;
        const int lastNumber = holes.back()->Number;
        const std::string setName = fmt::format("holes-{}-{}", firstNumber, lastNumber);
        const fs::path root = nested ? fs::path(options.Out) / setName : fs::path(options.Out);
        nlohmann::json folder{{"folder", nested ? setName : std::string(".")},
                              {"holes", nlohmann::json::array()}};
        Box setBox;
        std::map<int, Box> boxes;
        for (Hole* h : holes) setBox.Add(boxes[h->Number] = HoleBox(*h));
        const bool split = options.Split && holes.size() > 9;
        FolderWriter front(frame, repairs), back(frame, repairs);
        auto writerOf = [&](int numberInSet) -> std::pair<FolderWriter*, int> {
            if (split && numberInSet > 9) return {&back, numberInSet - 9};
            return {&front, numberInSet};
        };
        for (Hole* h : holes) {
            const int inSet = h->Number - firstNumber + 1;
            auto [writer, n] = writerOf(inSet);
            const Box& box = boxes[h->Number];
            writer->Rectangle(std::string(CourseShapeName::Perimeter), box, n);
            writer->Rectangle(fmt::format("h{}", n), box, n);
            nlohmann::json hole{{"number", h->Number},
                                {"numberInFolder", inSet},
                                {"numberedBy", h->NumberedBy},
                                {"line", h->Line->Id}};
            auto note = [&](const Feature* f, const char* list) {
                hole[list].push_back(f->Id);
                placedIn[f].push_back(
                    fmt::format("{}:{}", folder["folder"].get<std::string>(), h->Number));
            };
            placedIn[h->Line].push_back(
                fmt::format("{}:{}", folder["folder"].get<std::string>(), h->Number));
            for (const Feature* f : h->Tees) {
                writer->Area(std::string(CourseShapeName::Teebox), *f, n);
                note(f, "tees");
            }
            for (const Feature* f : h->Greens) {
                writer->Area(std::string(CourseShapeName::Green), *f, n);
                const auto pin = h->PinOfGreen.find(f);
                const OGRPoint c = CentreOf(*f, pin == h->PinOfGreen.end() ? nullptr : pin->second);
                writer->Point(std::string(CourseShapeName::Greencenter), c.getX(), c.getY(), n,
                              ShapeType::Point);
                note(f, "greens");
                hole["greenCentres"].push_back(
                    {{"from", pin == h->PinOfGreen.end() ? "centroid" : pin->second->Id},
                     {"lonLat",
                      {frame.ToDegrees(c.getX(), c.getY()).x,
                       frame.ToDegrees(c.getX(), c.getY()).y}}});
                if (pin != h->PinOfGreen.end())
                    placedIn[pin->second].push_back(hole["line"].get<std::string>());
            }
            for (const Feature* f : h->Fairways) {
                writer->Area(std::string(CourseShapeName::Fairway), *f, n);
                note(f, "fairways");
            }
            for (const Feature* f : h->Bunkers) {
                writer->Area(std::string(CourseShapeName::Bunker), *f, n);
                note(f, "bunkers");
            }
            for (const Feature* f : h->Trees) {
                const OGRPoint& p = *f->Local->toPoint();
                writer->Point(std::string(CourseShapeName::TreePoints), p.getX(), p.getY(), n,
                              ShapeType::PointZ);
                note(f, "trees");
            }
            // A hole mapped as its line alone still measures and shows where it goes: a tee
            // square on the line's start, a round green on its end (the viewer measures to
            // greens), each said in the report.
            if (h->Tees.empty()) {
                Feature tee;
                tee.Id = h->Line->Id + ":start";
                tee.Local = Own(h->Start.clone());
                writer->Area(std::string(CourseShapeName::Teebox), tee, n);
                hole["warnings"].push_back("no tee by the line's start: a tee square there");
            }
            if (h->Greens.empty()) {
                Feature green;
                green.Id = h->Line->Id + ":end";
                green.Local = Own(h->End.Buffer(kLineEndGreenRadius, 8));
                writer->Area(std::string(CourseShapeName::Green), green, n);
                writer->Point(std::string(CourseShapeName::Greencenter), h->End.getX(),
                              h->End.getY(), n, ShapeType::Point);
                const ShapePoint end = frame.ToDegrees(h->End.getX(), h->End.getY());
                hole["greenCentres"].push_back({{"from", "line end"}, {"lonLat", {end.x, end.y}}});
                hole["warnings"].push_back(
                    "no green at the line's end: a round green of 12 m there");
            }
            folder["holes"].push_back(hole);
        }
        // Water and cart paths belong to the course: each folder takes those over its holes.
        for (const auto* list : {&placement.Water, &placement.Paths}) {
            for (const Feature* f : *list) {
                Box b;
                b.Add(*f->Local);
                if (!b.Overlaps(setBox)) continue;
                int nearest = holes.front()->Number;
                double best = INFINITY;
                for (Hole* h : holes) {
                    const double d = f->Local->Distance(LineOf(*h->Line->Local));
                    if (d < best) {
                        best = d;
                        nearest = h->Number;
                    }
                }
                auto [writer, n] = writerOf(nearest - firstNumber + 1);
                if (f->What == Kind::Water) {
                    writer->Area(std::string(CourseShapeName::Water), *f, n);
                } else {
                    writer->Line(std::string(CourseShapeName::Path), *f, n);
                }
                placedIn[f].push_back(folder["folder"].get<std::string>() + ":course");
                folder["courseWide"].push_back(f->Id);
            }
        }
        if (split) {
            front.Write(root / "front");
            back.Write(root / "back");
        } else {
            front.Write(root);
        }
        const ShapePoint sw = frame.ToDegrees(setBox.MinX, setBox.MinY);
        const ShapePoint nw = frame.ToDegrees(setBox.MinX, setBox.MaxY);
        const ShapePoint ne = frame.ToDegrees(setBox.MaxX, setBox.MaxY);
        const ShapePoint se = frame.ToDegrees(setBox.MaxX, setBox.MinY);
        Box degrees;
        degrees.MinX = std::min({sw.x, nw.x, ne.x, se.x});
        degrees.MaxX = std::max({sw.x, nw.x, ne.x, se.x});
        degrees.MinY = std::min({sw.y, nw.y, ne.y, se.y});
        degrees.MaxY = std::max({sw.y, nw.y, ne.y, se.y});
        const Heights heights = SampleHeights(degrees, options.Dem, options.Height);
        WriteText(root / std::string(CourseShapeName::ElevationFileName), heights.Json);
        WriteText(root / "NOTICE",
                  NoticeText(options.Source, source.FromOpenStreetMap, options.Attribution,
                             Tag(*outline, "name"), outline->Id));
        folder["elevation"] = {
            {"from", options.Dem.empty() ? "flat" : fs::path(options.Dem).filename().string()},
            {"points", heights.Nodes}};
        if (!options.Dem.empty()) folder["elevation"]["outsideRaster"] = heights.OutsideRaster;
        if (!options.Dem.empty() && heights.OutsideRaster > 0) {
            folder["warnings"].push_back(fmt::format(
                "{} grid points lie outside the raster or on its no-data value; the viewer takes "
                "the nearest measured height there",
                heights.OutsideRaster));
        } else if (options.Dem.empty()) {
            folder["elevation"]["height"] = options.Height;
        }
        if (split) folder["layout"] = "split";
        report["folders"].push_back(folder);
    }

    // Every feature of the course is accounted for.
    nlohmann::json leftOut = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::object();
    int features = 0;
    for (const Feature* f : course) {
        ++features;
        const std::string kind = KindName(f->What);
        if (!counts.contains(kind)) counts[kind] = {{"placed", 0}, {"leftOut", 0}};
        if (const auto it = placement.LeftOut.find(f); it != placement.LeftOut.end()) {
            nlohmann::json j = FeatureJson(*f);
            j["why"] = it->second;
            leftOut.push_back(j);
            counts[kind]["leftOut"] = counts[kind].value("leftOut", 0) + 1;
        } else if (placedIn.count(f)) {
            counts[kind]["placed"] = counts[kind].value("placed", 0) + 1;
        } else {
            nlohmann::json j = FeatureJson(*f);
            j["why"] = options.HoleSet != 0 ? "belongs to another hole set"
                                            : "lies beyond every hole of its folder";
            leftOut.push_back(j);
            counts[kind]["leftOut"] = counts[kind].value("leftOut", 0) + 1;
        }
    }
    report["features"] = features;
    report["counts"] = counts;
    report["leftOut"] = leftOut;
    report["repaired"] = repairs;
    WriteText(fs::path(options.Out) / "report.json", report.dump(1) + "\n");
    return report;
}

std::string ReadableReport(const nlohmann::json& report) {
    std::string out = fmt::format(
        "Course {} \"{}\" from {}: {} features\n", report["course"]["id"].get<std::string>(),
        report["course"]["name"].get<std::string>(), report["source"].get<std::string>(),
        report["features"].get<int>());
    for (const auto& folder : report["folders"]) {
        out +=
            fmt::format("folder {}: {} holes, elevation {}\n", folder["folder"].get<std::string>(),
                        folder["holes"].size(), folder["elevation"]["from"].get<std::string>());
        for (const auto& hole : folder["holes"]) {
            auto count = [&](const char* key) { return hole.contains(key) ? hole[key].size() : 0; };
            out += fmt::format(
                "  hole {:>2} (line {}, number by {}): {} tees, {} greens, {} "
                "fairways, {} bunkers, {} trees\n",
                hole["number"].get<int>(), hole["line"].get<std::string>(),
                hole["numberedBy"].get<std::string>(), count("tees"), count("greens"),
                count("fairways"), count("bunkers"), count("trees"));
            if (hole.contains("warnings")) {
                for (const auto& w : hole["warnings"])
                    out += "    warning: " + w.get<std::string>() + "\n";
            }
        }
        if (folder.contains("warnings")) {
            for (const auto& w : folder["warnings"])
                out += "  warning: " + w.get<std::string>() + "\n";
        }
    }
    std::map<std::string, int> reasons;
    for (const auto& f : report["leftOut"]) reasons[f["why"].get<std::string>()]++;
    out += fmt::format("left out: {} features\n", report["leftOut"].size());
    for (const auto& [why, n] : reasons) out += fmt::format("  {:>4}  {}\n", n, why);
    if (!report["repaired"].empty())
        out += fmt::format("repaired: {} features (made valid or inner rings left out)\n",
                           report["repaired"].size());
    return out;
}

}  // namespace golfview::tools
