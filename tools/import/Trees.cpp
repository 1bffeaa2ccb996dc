#include "Trees.h"

#include <ogr_api.h>

#include <algorithm>
#include <cmath>

namespace golfview::tools::import {
namespace {

// A wood's planting: one tree for every this many square metres, on a grid of that spacing.
constexpr double kWoodAreaPerTree = 400.0;
// A finer grid where a thin or small wood holds fewer than its share, by this much each time.
constexpr double kFinerGrid = 0.8;
constexpr int kFinerGridTries = 24;
constexpr double kTreeRowSpacing = 8.0;

using Points = std::vector<std::pair<double, double>>;

// The rings of a polygonal geometry, for the even-odd rule.
void RingsOf(const OGRGeometry& g, std::vector<const OGRLinearRing*>& rings) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *g.toPolygon()) rings.push_back(ring);
    } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
        for (const OGRGeometry* part : *g.toGeometryCollection()) RingsOf(*part, rings);
    }
}

// The grid points with spacing `step` that lie inside the rings: row by row, between the
// crossings of each row with the rings' edges.
Points Grid(const std::vector<const OGRLinearRing*>& rings, const OGREnvelope& e, double step) {
    Points inside;
    std::vector<double> crossings;
    for (double y = e.MinY + step / 2.0; y < e.MaxY; y += step) {
        crossings.clear();
        for (const OGRLinearRing* ring : rings) {
            const int n = ring->getNumPoints();
            for (int i = 0; i + 1 < n; ++i) {
                const double y0 = ring->getY(i), y1 = ring->getY(i + 1);
                if ((y0 <= y) == (y1 <= y)) continue;
                const double x0 = ring->getX(i), x1 = ring->getX(i + 1);
                crossings.push_back(x0 + (y - y0) / (y1 - y0) * (x1 - x0));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double first =
                e.MinX + step / 2.0 + std::ceil((crossings[k] - e.MinX - step / 2.0) / step) * step;
            for (double x = first; x < crossings[k + 1]; x += step) inside.emplace_back(x, y);
        }
    }
    return inside;
}

Points Wood(const OGRGeometry& area) {
    std::vector<const OGRLinearRing*> rings;
    RingsOf(area, rings);
    OGREnvelope e;
    area.getEnvelope(&e);
    const double size = std::max(e.MaxX - e.MinX, e.MaxY - e.MinY);
    if (rings.empty() || !std::isfinite(size) || size <= 0.0) return {};
    const double squareMetres =
        std::abs(OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&area))));
    const auto wanted = static_cast<std::size_t>(std::ceil(squareMetres / kWoodAreaPerTree));
    double step = std::sqrt(kWoodAreaPerTree);
    Points trees = Grid(rings, e, step);
    for (int i = 0; i < kFinerGridTries && trees.size() < wanted; ++i) {
        step *= kFinerGrid;
        trees = Grid(rings, e, step);
    }
    if (trees.empty()) {
        if (const auto c = AnchorOf(area)) trees.emplace_back(c->getX(), c->getY());
    }
    return trees;
}

void Along(const OGRSimpleCurve& line, Points& trees) {
    const int n = line.getNumPoints();
    if (n == 0) return;
    const double length = line.get_Length();
    // A hair under whole spacings counts as whole: an 80 m row has 10 gaps, not 11.
    const int gaps = std::max(1, static_cast<int>(std::ceil(length / kTreeRowSpacing - 1e-6)));
    if (!std::isfinite(length) || length <= 0.0 || n == 1) {
        trees.emplace_back(line.getX(0), line.getY(0));
        return;
    }
    int segment = 0;
    double run = 0.0;  // along the line to the segment's start
    for (int k = 0; k <= gaps; ++k) {
        const double at = length * k / gaps;
        while (segment + 2 < n) {
            const double seg = std::hypot(line.getX(segment + 1) - line.getX(segment),
                                          line.getY(segment + 1) - line.getY(segment));
            if (run + seg >= at) break;
            run += seg;
            ++segment;
        }
        const double x0 = line.getX(segment), y0 = line.getY(segment);
        const double dx = line.getX(segment + 1) - x0, dy = line.getY(segment + 1) - y0;
        const double seg = std::hypot(dx, dy);
        const double t = seg > 0.0 ? std::clamp((at - run) / seg, 0.0, 1.0) : 0.0;
        trees.emplace_back(x0 + t * dx, y0 + t * dy);
    }
}

void Row(const OGRGeometry& g, Points& trees) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbLineString || type == wkbLinearRing) {
        Along(*g.toSimpleCurve(), trees);
    } else if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *g.toPolygon()) Along(*ring, trees);
    } else if (type == wkbPoint) {
        trees.emplace_back(g.toPoint()->getX(), g.toPoint()->getY());
    } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *g.toGeometryCollection()) Row(*part, trees);
    } else if (const auto c = CentreOfShape(g)) {
        trees.emplace_back(c->getX(), c->getY());
    }
}

}  // namespace

std::vector<std::pair<double, double>> TreesOf(const Feature& f) {
    if (!f.Local || f.Local->IsEmpty()) return {};
    const OGRGeometry& g = *f.Local;
    const auto type = wkbFlatten(g.getGeometryType());
    Points trees;
    if (f.What == Kind::Wood) {
        if (type == wkbPolygon || type == wkbMultiPolygon) return Wood(g);
        return {};
    }
    if (f.What == Kind::TreeRow) {
        Row(g, trees);
        return trees;
    }
    if (const auto c = CentreOfShape(g)) trees.emplace_back(c->getX(), c->getY());
    return trees;
}

}  // namespace golfview::tools::import
