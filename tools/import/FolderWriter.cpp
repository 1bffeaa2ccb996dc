/*
 * Turns features measured in the course's metric frame into shapes in degrees and collects them by
 * layer until Write puts them on disk. Cleaning, area tests and ring direction are settled in
 * metres, and the points are converted last. Areas pass through a repair step that also records
 * what it changed under the feature's id. Lines are just thinned of repeated vertices, and points
 * and rectangles are converted directly.
 */
#include "FolderWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace golfview::tools::import {
namespace {

// Half a side in metres, so a tee mapped as a point becomes a 6 by 6 m square.
constexpr double kPointTeeHalfSide = 3.0;
constexpr double kDitchHalfWidth = 1.0;
// In metres: vertices closer than a centimetre to the last kept one are dropped.
constexpr double kRepeatedVertex = 0.01;
// In square metres: smaller rings, such as slivers left by a repair, are not written.
constexpr double kLeastArea = 0.5;

// ---- geometry repair -----------------------------------------------------------------------

using Ring = std::vector<std::pair<double, double>>;

struct Repaired {
    std::vector<Ring> Rings;  // outer rings only, in metres
    int InnerRingsLeftOut = 0;
    bool WasInvalid = false;
};

// Measures from the last vertex kept, not the last one read, so a run of tiny steps still yields a
// vertex once it has moved far enough. A closing vertex equal to the first one survives this.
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

// Shoelace sum over a ring whose last vertex is joined to its first by the modulo. With x east and
// y north, clockwise rings come out negative: the 6 m tee square, starting south-west and going
// north, gives -36.
double SignedArea(const Ring& ring) {
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return a / 2.0;
}

// Goes down into multipolygons and collections. Lines and points found there, which a repair can
// leave behind, add nothing.
void AddPolygons(const OGRGeometry& g, Repaired& out) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPolygon) {
        const OGRPolygon& polygon = *g.toPolygon();
        if (polygon.IsEmpty()) return;
        Ring ring = Dedupe(*polygon.getExteriorRing());
        // Rings are kept open from here on, without a repeat of the first vertex. Otherwise a
        // triangle would count four vertices, and a collapsed ring could pass the minimum of
        // three.
        if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
        if (ring.size() >= 3 && std::abs(SignedArea(ring)) >= kLeastArea) {
            out.Rings.push_back(std::move(ring));
            // Inner rings are counted just for outer rings that are kept.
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
        // MakeValid returns a new geometry, or null on failure; with null the geometry is used as
        // it came.
        valid = Own(local.MakeValid());
    }
    AddPolygons(valid ? *valid : local, out);
    return out;
}

// A tee mapped as a point.
GeometryPtr TeeSquare(const OGRPoint& c) {
    OGRLinearRing ring;
    const double s = kPointTeeHalfSide;
    ring.addPoint(c.getX() - s, c.getY() - s);
    ring.addPoint(c.getX() - s, c.getY() + s);
    ring.addPoint(c.getX() + s, c.getY() + s);
    ring.addPoint(c.getX() + s, c.getY() - s);
    ring.closeRings();
    // addRing copies the ring, so the local one may go out of scope; the polygon itself is handed
    // to the caller.
    auto* polygon = new OGRPolygon;
    polygon->addRing(&ring);
    return Own(polygon);
}

ShapeToWrite ShapeOf(ShapeType type, int hole) {
    ShapeToWrite shape;
    shape.Type = type;
    shape.HoleNumber = hole;
    return shape;
}

}  // namespace

// Expects f.Local to be set. The local pointer owns a square or buffer made here and has to live
// as long as g points into it.
void FolderWriter::Area(std::string_view layer, const Feature& f, int hole) {
    GeometryPtr local = Own(nullptr);
    const OGRGeometry* g = f.Local.get();
    const auto type = wkbFlatten(g->getGeometryType());
    if (type == wkbPoint) {
        local = TeeSquare(*g->toPoint());
        g = local.get();
    } else if (type == wkbLineString || type == wkbMultiLineString) {
        // Widens the line by a metre to either side, so it becomes a strip 2 m wide, with four
        // segments to a quarter circle at its rounded ends.
        local = Own(g->Buffer(kDitchHalfWidth, 4));
        g = local.get();
    }
    const Repaired repaired = RepairArea(*g);
    if (repaired.WasInvalid || repaired.InnerRingsLeftOut > 0) {
        // Noted before the check for empty rings, so a feature that yields no shape still appears
        // among the repairs.
        _repairs[f.Id] = {{"madeValid", repaired.WasInvalid},
                          {"innerRingsLeftOut", repaired.InnerRingsLeftOut}};
    }
    if (repaired.Rings.empty()) return;
    ShapeToWrite shape = ShapeOf(ShapeType::Polygon, hole);
    // Pieces of one feature become parts of a single shape and share its hole number.
    for (Ring ring : repaired.Rings) {
        // A positive area means counter-clockwise, so such a ring is turned round.
        if (SignedArea(ring) > 0) std::reverse(ring.begin(), ring.end());
        auto& part = shape.Parts.emplace_back();
        for (const auto& [x, y] : ring) part.push_back(_frame.ToDegrees(x, y));
    }
    _layers.Add(std::string(layer), ShapeType::Polygon, std::move(shape));
}

void FolderWriter::Line(std::string_view layer, const Feature& f, int hole) {
    ShapeToWrite shape = ShapeOf(ShapeType::PolyLine, hole);
    auto addLine = [&](const OGRLineString& line) {
        const Ring points = Dedupe(line);
        // A line whose vertices all lie within a centimetre of its start is left out.
        if (points.size() < 2) return;
        auto& part = shape.Parts.emplace_back();
        for (const auto& [x, y] : points) part.push_back(_frame.ToDegrees(x, y));
    };
    const auto type = wkbFlatten(f.Local->getGeometryType());
    if (type == wkbLineString) addLine(*f.Local->toLineString());
    if (type == wkbMultiLineString) {
        for (const OGRLineString* l : *f.Local->toMultiLineString()) addLine(*l);
    }
    // A polygon given as a line is drawn by its outer ring, closing vertex included.
    if (type == wkbPolygon) addLine(*f.Local->toPolygon()->getExteriorRing());
    if (!shape.Parts.empty())
        _layers.Add(std::string(layer), ShapeType::PolyLine, std::move(shape));
}

void FolderWriter::Point(std::string_view layer, double x, double y, int hole, ShapeType type) {
    ShapeToWrite shape = ShapeOf(type, hole);
    shape.Points.push_back(_frame.ToDegrees(x, y));
    _layers.Add(std::string(layer), type, std::move(shape));
}

void FolderWriter::Rectangle(std::string_view layer, const Box& b, int hole) {
    ShapeToWrite shape = ShapeOf(ShapeType::Polygon, hole);
    // South-west, north-west, north-east, south-east: clockwise, as in Area, so no reversal is
    // needed.
    shape.Parts.push_back({_frame.ToDegrees(b.MinX, b.MinY), _frame.ToDegrees(b.MinX, b.MaxY),
                           _frame.ToDegrees(b.MaxX, b.MaxY), _frame.ToDegrees(b.MaxX, b.MinY)});
    _layers.Add(std::string(layer), ShapeType::Polygon, std::move(shape));
}

void FolderWriter::Write(const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    _layers.Write(folder.string());
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Flushing forces the buffered bytes out before the stream is tested. A failed open shows up
    // here too, since the stream stays in its failed state.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace golfview::tools::import
