/*
 * Turns a JSON file of height grids into checked structures and derives each green's steepness and
 * downhill direction from them. ReadGreenHeights loads the bytes, lets the optional callback
 * refuse them, and hands them to ParseGreenHeights, which checks every grid before any arithmetic
 * uses it. GreenSlopeOf then picks the grid for a hole and passes it to FitGreenPlane. Loading
 * reports trouble by throwing GreenHeightsError, while the slope functions return a result whose
 * Reason says why there is none. A GreenSlope points into the grids it was computed from, so the
 * GreenHeights must outlive it.
 */
#include "coursedata/GreenHeights.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace golfview {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kMetresPerDegree = ProjectionHelper::kMetersPerDegree;

// A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as long
// as at the equator. ParseGrid keeps origins within 85 degrees, so NodeLonLat never divides by a
// value near zero.
double EastMetresPerDegree(double lat) {
    return kMetresPerDegree * std::cos(lat * std::numbers::pi / 180.0);
}

const Json& Member(const Json& object, std::string_view key, const std::string& where) {
    const Json* member = platform::FindMember(object, key);
    if (member == nullptr) throw GreenHeightsError(fmt::format("{} has no \"{}\"", where, key));
    return *member;
}

// Both bounds are inclusive. The key `what` opens the message, so callers pass a phrase that reads
// as its subject.
double FiniteNumber(const Json& value, double low, double high, const std::string& what) {
    if (!value.is_number()) throw GreenHeightsError(what + " is not a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < low || v > high)
        throw GreenHeightsError(fmt::format("{} is {}, outside {} to {}", what, v, low, high));
    return v;
}

// Only non-negative integers parse as unsigned, so -1 and 3.0 are both refused. The range is
// compared in 64 bits before narrowing: 4294967297 is rejected rather than wrapping to 1.
int Count(const Json& value, int high, const std::string& what) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() < 1 ||
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
        throw GreenHeightsError(
            fmt::format("{} is {}, not a count from 1 to {}", what, value.dump(), high));
    }
    return value.get<int>();
}

GreenHeightGrid ParseGrid(const Json& green, const std::string& where) {
    using namespace GreenHeightLimits;
    if (!green.is_object()) throw GreenHeightsError(where + " is not an object");
    GreenHeightGrid grid;
    grid.Hole = Count(Member(green, "hole", where), 18, where + "'s hole");
    const Json& origin = Member(green, "origin", where);
    if (!origin.is_array() || origin.size() != 2)
        throw GreenHeightsError(where + "'s origin is not [longitude, latitude]");
    grid.OriginLon = FiniteNumber(origin[0], -180.0, 180.0, where + "'s origin longitude");
    grid.OriginLat = FiniteNumber(origin[1], -85.0, 85.0, where + "'s origin latitude");
    grid.Spacing =
        FiniteNumber(Member(green, "spacing", where), 0.1, kMaxCellMetres, where + "'s spacing");
    grid.Columns = Count(Member(green, "columns", where), kMaxSideNodes, where + "'s columns");
    grid.Rows = Count(Member(green, "rows", where), kMaxSideNodes, where + "'s rows");
    const Json& heights = Member(green, "heights", where);
    // Widened before multiplying. The exact match with the list's length is what lets
    // FitGreenPlane index Heights by row and column without a bounds check.
    const auto nodes = static_cast<std::size_t>(grid.Columns) * grid.Rows;
    if (!heights.is_array() || heights.size() != nodes) {
        throw GreenHeightsError(
            fmt::format("{}'s heights are not a list of columns x rows = {}", where, nodes));
    }
    grid.Heights.reserve(nodes);
    for (std::size_t i = 0; i < nodes; ++i) {
        // A null still takes its place as an empty entry; dropping it would shift every later
        // height to the wrong node.
        if (heights[i].is_null()) {
            grid.Heights.emplace_back();
            continue;
        }
        grid.Heights.emplace_back(static_cast<float>(
            FiniteNumber(heights[i], -1000.0, 9000.0, fmt::format("{}'s height {}", where, i))));
    }
    return grid;
}

// Points of the record's rings, each ring for the even-odd rule.
std::vector<const std::vector<ShapePoint>*> Rings(const ShapeFileRecord& record) {
    // These pointers borrow the record's own point lists, so the record must outlive the result.
    std::vector<const std::vector<ShapePoint>*> rings;
    for (const ShapePart& part : record.Parts) {
        if (part.Points.size() >= 3) rings.push_back(&part.Points);
    }
    // The record's own points serve as a ring only when no part has the three points needed to
    // enclose an area.
    if (rings.empty() && record.Points.size() >= 3) rings.push_back(&record.Points);
    return rings;
}

bool Inside(const std::vector<const std::vector<ShapePoint>*>& rings, const ShapePoint& p) {
    bool inside = false;
    // Each ring holding the point flips the answer: inside an outer ring and a hole cut in it
    // gives false, and on an island within that hole gives true again.
    for (const auto* ring : rings) inside ^= IsPointInsideShape(*ring, p);
    return inside;
}

std::string SpacingText(double metres) {
    return metres >= 10.0 ? fmt::format("{:.0f}", metres) : fmt::format("{:.1f}", metres);
}

}  // namespace

std::pair<double, double> GreenHeightGrid::NodeLonLat(int column, int row) const {
    // Uses the origin's latitude for every row, exactly as Metres does, so the two undo each other
    // and the grid's columns stay on straight meridians.
    return {OriginLon + column * Spacing / EastMetresPerDegree(OriginLat),
            OriginLat + row * Spacing / kMetresPerDegree};
}

std::pair<double, double> GreenHeightGrid::Metres(double lon, double lat) const {
    return {(lon - OriginLon) * EastMetresPerDegree(OriginLat),
            (lat - OriginLat) * kMetresPerDegree};
}

GreenHeights ParseGreenHeights(std::string_view text, const std::string& fileName) {
    using namespace GreenHeightLimits;
    try {
        const Json json = platform::ParseJson(
            text, kMaxGreens * static_cast<std::size_t>(kMaxSideNodes) * kMaxSideNodes + 1000);
        if (!json.is_object()) throw GreenHeightsError("it is not a JSON object");
        GreenHeights out;
        out.SourceCellMetres = FiniteNumber(Member(json, "sourceCellMetres", "it"), 0.0, 1.0e6,
                                            "its sourceCellMetres");
        const Json& greens = Member(json, "greens", "it");
        if (!greens.is_array()) throw GreenHeightsError("its greens are not a list");
        // Checked before the loop, so an overlong list is refused without parsing any of its
        // grids.
        if (greens.size() > kMaxGreens)
            throw GreenHeightsError(
                fmt::format("it has {} greens, more than {}", greens.size(), kMaxGreens));
        for (std::size_t i = 0; i < greens.size(); ++i)
            out.Greens.push_back(ParseGrid(greens[i], fmt::format("its green {}", i)));
        return out;
    } catch (const std::exception& e) {
        // Catches the errors thrown above as well as the JSON library's, and puts the file name in
        // front. That is why the inner messages start with "it" or "its": they complete this
        // sentence.
        throw GreenHeightsError(fmt::format("{} cannot be used: {}", fileName, e.what()));
    }
}

std::optional<GreenHeights> ReadGreenHeights(
    const std::string& folder,
    const std::function<std::optional<std::string>(const std::string& path,
                                                   const platform::Bytes& data)>& vouch) {
    const std::string file = platform::JoinPath(folder, std::string(GreenHeightsFileName));
    // An absent file is an ordinary case and gives none; one that exists but cannot be read throws
    // below.
    if (!platform::IsRegularFile(file)) return std::nullopt;
    platform::FileRead read = platform::ReadWholeFile(file, GreenHeightLimits::kMaxFileBytes);
    if (!read.Data) throw GreenHeightsError(fmt::format("{} cannot be used: {}", file, read.Error));
    if (vouch) {
        // The callback sees the same buffer that is parsed next, so what it accepted is what gets
        // used.
        if (const auto why = vouch(file, *read.Data))
            throw GreenHeightsError(fmt::format("{} cannot be used: {}", file, *why));
    }
    return ParseGreenHeights(
        std::string_view(reinterpret_cast<const char*>(read.Data->data()), read.Data->size()),
        file);
}

GreenSlope FitGreenPlane(const GreenHeightGrid& grid, const ShapeFileRecord* outline) {
    const auto rings = outline ? Rings(*outline) : std::vector<const std::vector<ShapePoint>*>{};
    // Sums for z = a + b e + c n, about the grid's centre so the normal equations stay tame.
    const double ce = (grid.Columns - 1) * grid.Spacing / 2.0;
    const double cn = (grid.Rows - 1) * grid.Spacing / 2.0;
    double s1 = 0, se = 0, sn = 0, see = 0, snn = 0, sen = 0, sz = 0, sez = 0, snz = 0;
    int nodes = 0;
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c) {
            const auto& z = grid.Heights[static_cast<std::size_t>(r) * grid.Columns + c];
            if (!z) continue;
            // With no outline, or one without a usable ring, every node that has a height counts.
            // Otherwise nodes are converted to degrees, the units of the outline's points.
            if (!rings.empty()) {
                const auto [lon, lat] = grid.NodeLonLat(c, r);
                if (!Inside(rings, ShapePoint{lon, lat, 0.0})) continue;
            }
            // Offsets are in metres from the centre: with 11 columns 2 m apart, ce is 10 and e
            // runs from -10 to 10.
            const double e = c * grid.Spacing - ce, n = r * grid.Spacing - cn;
            s1 += 1, se += e, sn += n, see += e * e, snn += n * n, sen += e * n;
            sz += *z, sez += e * *z, snz += n * *z;
            ++nodes;
        }
    }
    GreenSlope slope;
    // Grid and Nodes are set before the fit is judged, so a result that is not available still
    // carries them.
    slope.Grid = &grid;
    slope.Nodes = nodes;
    // Solve the 3 x 3 normal equations by Cramer's rule.
    const double m[3][3] = {{s1, se, sn}, {se, see, sen}, {sn, sen, snn}};
    const double v[3] = {sz, sez, snz};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    // Fewer than three nodes, or all on a line, fix no plane.
    if (nodes < 3 || !(std::abs(d) > 1e-9 * std::max(1.0, s1 * see * snn))) {
        slope.Reason = "no fine elevation for this green";
        return slope;
    }
    // Cramer's rule: the chosen column is replaced by the right-hand side. Column 0 would give the
    // height at the centre, which the slope does not need.
    auto solved = [&](int column) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = j == column ? v[i] : m[i][j];
        return det(a) / d;
    };
    const double b = solved(1), c = solved(2);
    slope.Available = true;
    // Gradients b = 0.03 and c = 0.04 give 5 percent.
    slope.Percent = 100.0 * std::hypot(b, c);
    // Downhill is against the gradient (b east, c north).
    double fall = std::atan2(-b, -c) * 180.0 / std::numbers::pi;
    if (fall < 0.0) fall += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range.
    slope.FallDirection = fall >= 360.0 ? 0.0 : fall;
    return slope;
}

GreenSlope GreenSlopeOf(const std::optional<GreenHeights>& heights, const std::string& readError,
                        int hole, const ShapeFileRecord* outline) {
    GreenSlope none;
    if (!readError.empty()) {
        none.Reason = readError;
        return none;
    }
    if (!heights) {
        none.Reason = fmt::format(
            "no fine elevation for this course: import it with --dem from a raster of {} m or "
            "finer",
            GreenHeightLimits::kMaxCellMetres);
        return none;
    }
    // The one percent margin admits cells up to 2.02 m, so a nominal 2 m raster that measures
    // slightly more still passes.
    if (heights->SourceCellMetres > GreenHeightLimits::kMaxCellMetres * 1.01) {
        none.Reason = fmt::format(
            "elevation spacing {} m is coarser than the {} m a green's "
            "slope needs",
            SpacingText(heights->SourceCellMetres), GreenHeightLimits::kMaxCellMetres);
        return none;
    }
    // The outline's centre picks the grid among the hole's (a hole may have two greens).
    std::optional<std::pair<double, double>> centre;
    if (outline) {
        // The box starts inverted so the first point sets all four sides. Without a ring it stays
        // inverted, the test below fails, and the hole's first grid is taken.
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const auto* ring : Rings(*outline)) {
            for (const ShapePoint& p : *ring) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
        if (x0 <= x1 && y0 <= y1) centre = std::pair((x0 + x1) / 2.0, (y0 + y1) / 2.0);
    }
    for (const GreenHeightGrid& grid : heights->Greens) {
        if (grid.Hole != hole) continue;
        if (centre) {
            const auto [e, n] = grid.Metres(centre->first, centre->second);
            // The far edges lie at the last node, one spacing less than columns or rows times the
            // spacing; a centre exactly on an edge counts as inside.
            if (e < 0.0 || n < 0.0 || e > (grid.Columns - 1) * grid.Spacing ||
                n > (grid.Rows - 1) * grid.Spacing) {
                continue;
            }
        }
        // The first grid that matches decides, even when its fit fails; later grids of the hole
        // are not tried.
        return FitGreenPlane(grid, outline);
    }
    none.Reason = "no fine elevation for this green";
    return none;
}

}  // namespace golfview
