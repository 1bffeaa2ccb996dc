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
// A row longer than the Earth is round is a mapping error: no more trees than this along it.
constexpr double kMostTreesInARow = 1e7;

using Points = std::vector<std::pair<double, double>>;

bool InReach(const std::vector<Box>& reach, double x, double y) {
    for (const Box& b : reach) {
        if (x >= b.MinX && x <= b.MaxX && y >= b.MinY && y <= b.MaxY) return true;
    }
    return false;
}

// The rings of a polygonal geometry, for the even-odd rule.
void RingsOf(const OGRGeometry& g, std::vector<const OGRLinearRing*>& rings) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *g.toPolygon()) rings.push_back(ring);
    } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
        for (const OGRGeometry* part : *g.toGeometryCollection()) RingsOf(*part, rings);
    }
}

// The grid with spacing `step`, its rows and columns from half a step inside the box's corner:
// row by row, the points between the crossings of the row with the rings' edges. Counts them
// all; makes those inside `reach` when `near` is given.
double Grid(const std::vector<const OGRLinearRing*>& rings, const OGREnvelope& e, double step,
            const std::vector<Box>& reach, Points* near) {
    double count = 0;
    std::vector<double> crossings;
    std::vector<std::pair<double, double>> spans;  // of the reach boxes across the row
    const double rows = std::floor((e.MaxY - e.MinY) / step + 0.5);
    for (double r = 0; r < rows; ++r) {
        const double y = e.MinY + step / 2.0 + r * step;
        if (y >= e.MaxY) break;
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
        spans.clear();
        if (near) {
            for (const Box& b : reach) {
                if (y >= b.MinY && y <= b.MaxY) spans.emplace_back(b.MinX, b.MaxX);
            }
            // Spans that overlap made one, so no point is made twice.
            std::sort(spans.begin(), spans.end());
            std::size_t kept = 0;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                if (kept > 0 && spans[i].first <= spans[kept - 1].second) {
                    spans[kept - 1].second = std::max(spans[kept - 1].second, spans[i].second);
                } else {
                    spans[kept++] = spans[i];
                }
            }
            spans.resize(kept);
        }
        // The column at or after x.
        auto column = [&](double x) { return std::ceil((x - e.MinX - step / 2.0) / step); };
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double first = column(crossings[k]), past = column(crossings[k + 1]);
            if (past <= first) continue;
            count += past - first;
            for (const auto& [from, to] : spans) {
                const double a = std::max(first, column(from));
                const double b = std::min(past, column(to) + 1.0);
                for (double c = a; c < b; ++c) {
                    const double x = e.MinX + step / 2.0 + c * step;
                    if (x > to) break;
                    near->emplace_back(x, y);
                }
            }
        }
    }
    return count;
}

Planting Wood(const OGRGeometry& area, const std::vector<Box>& reach) {
    std::vector<const OGRLinearRing*> rings;
    RingsOf(area, rings);
    OGREnvelope e;
    area.getEnvelope(&e);
    const double size = std::max(e.MaxX - e.MinX, e.MaxY - e.MinY);
    if (rings.empty() || !std::isfinite(size) || size <= 0.0) return {};
    const double squareMetres =
        std::abs(OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&area))));
    const double wanted = std::ceil(squareMetres / kWoodAreaPerTree);
    double step = std::sqrt(kWoodAreaPerTree);
    double count = Grid(rings, e, step, reach, nullptr);
    for (int i = 0; i < kFinerGridTries && count < wanted; ++i) {
        step *= kFinerGrid;
        count = Grid(rings, e, step, reach, nullptr);
    }
    Planting planted;
    if (count > 0) {
        planted.Trees = Grid(rings, e, step, reach, &planted.Near);
    } else if (const auto c = AnchorOf(area)) {
        planted.Trees = 1;
        if (InReach(reach, c->getX(), c->getY())) planted.Near.emplace_back(c->getX(), c->getY());
    }
    return planted;
}

void Along(const OGRSimpleCurve& line, Points& trees) {
    const int n = line.getNumPoints();
    if (n == 0) return;
    const double length = line.get_Length();
    if (!std::isfinite(length) || length <= 0.0 || n == 1) {
        trees.emplace_back(line.getX(0), line.getY(0));
        return;
    }
    // A hair under whole spacings counts as whole: an 80 m row has 10 gaps, not 11.
    const double gaps =
        std::clamp(std::ceil(length / kTreeRowSpacing - 1e-6), 1.0, kMostTreesInARow);
    int segment = 0;
    double run = 0.0;  // along the line to the segment's start
    for (double k = 0; k <= gaps; ++k) {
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

Planting TreesOf(const Feature& f, const std::vector<Box>& reach) {
    if (!f.Local || f.Local->IsEmpty()) return {};
    const OGRGeometry& g = *f.Local;
    const auto type = wkbFlatten(g.getGeometryType());
    if (f.What == Kind::Wood) {
        if (type == wkbPolygon || type == wkbMultiPolygon) return Wood(g, reach);
        return {};
    }
    Points trees;
    if (f.What == Kind::TreeRow) {
        Row(g, trees);
    } else if (const auto c = CentreOfShape(g)) {
        trees.emplace_back(c->getX(), c->getY());
    }
    Planting planted;
    planted.Trees = static_cast<double>(trees.size());
    for (const auto& [x, y] : trees) {
        if (InReach(reach, x, y)) planted.Near.emplace_back(x, y);
    }
    return planted;
}

}  // namespace golfview::tools::import
