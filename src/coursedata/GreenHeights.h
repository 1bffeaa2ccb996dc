#pragma once

#include "coursedata/ShapeFile.h"
#include "platform/base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The fine heights over each green (green_heights.json, written by import --dem from a raster
// fine enough for a green's break) and the green's slope from them. The 10 m elevation grid
// holds one or two nodes per green: too few for its slope.
namespace golfview {

inline constexpr std::string_view GreenHeightsFileName = "green_heights.json";

// The file cannot be used; the message names it.
class GreenHeightsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace GreenHeightLimits {
// A raster's cells must be this fine on the ground for a green's slope.
inline constexpr double kMaxCellMetres = 2.0;
// What a file may hold: larger ones are refused unread.
inline constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
inline constexpr std::size_t kMaxGreens = 100;
inline constexpr int kMaxSideNodes = 400;  // a green's grid is at most 400 m a side
}  // namespace GreenHeightLimits

// One green's nodes, `Spacing` true ground metres apart east and north of `Origin`, the
// south-west node; heights row by row from the south, each row from the west. A node without a
// measured height (outside the raster, on its no-data value) has none.
struct GreenHeightGrid {
    int Hole = 0;  // the viewer's hole
    double OriginLon = 0.0, OriginLat = 0.0;
    double Spacing = 1.0;
    int Columns = 0, Rows = 0;
    std::vector<std::optional<float>> Heights;

    // The node's longitude and latitude; east-west metres are those at the origin's latitude.
    std::pair<double, double> NodeLonLat(int column, int row) const;
    // A point's (east, north) metres from the origin.
    std::pair<double, double> Metres(double lon, double lat) const;
};

struct GreenHeights {
    // The raster's cell on the ground in metres, the coarser of its two sides.
    double SourceCellMetres = 0.0;
    // Empty when the raster was too coarse: the file then only says so.
    std::vector<GreenHeightGrid> Greens;
};

// Parses the file's text; throws GreenHeightsError naming `fileName` and what is wrong.
GreenHeights ParseGreenHeights(std::string_view json, const std::string& fileName);

// The course folder's file; none when it has none. Throws GreenHeightsError. `vouch`, when
// given, is asked about the file's bytes before they are parsed (a packed course's integrity
// record) and gives why they cannot be trusted.
std::optional<GreenHeights> ReadGreenHeights(
    const std::string& folder,
    const std::function<std::optional<std::string>(const std::string& path,
                                                   const platform::Bytes& data)>& vouch = {});

// The green's slope: a plane fitted by least squares to the heights of the nodes inside the
// green's outline.
struct GreenSlope {
    bool Available = false;
    std::string Reason;          // why it is not available
    double Percent = 0.0;        // rise over run, in percent of true ground metres
    double FallDirection = 0.0;  // downhill, degrees clockwise from north, [0, 360)
    const GreenHeightGrid* Grid = nullptr;
    int Nodes = 0;  // the grid's nodes inside the outline that the fit took
};

// The slope of hole `hole`'s green from the course's fine heights. `outline` is the green's
// outline (the hole's active green record; null: the hole's first grid over its whole area);
// the grid of that hole holding the outline's centre is taken. `heights` none: the course has
// no fine heights; `readError` why its file could not be used.
GreenSlope GreenSlopeOf(const std::optional<GreenHeights>& heights, const std::string& readError,
                        int hole, const ShapeFileRecord* outline);

// The plane fitted to the grid's nodes inside `outline` (all nodes with none).
GreenSlope FitGreenPlane(const GreenHeightGrid& grid, const ShapeFileRecord* outline);

}  // namespace golfview
