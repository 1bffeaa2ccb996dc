/*
 * Makes up a golf course from a seed and writes it as shapefile layers, a JSON file of elevation
 * points and, on request, a grid of surveyed points. WriteCourse lays the holes side by side on a
 * flat plane in metres, AddHole draws the features of each, and Layers turns them into degrees
 * through Frame and collects them until they are written. One Random runs through all of it, so an
 * added, dropped or reordered draw changes everything drawn later for the same seed. Ground
 * supplies the heights of both elevation outputs.
 */
#include "demo/CourseGenerator.h"

#include "coursedata/CourseShapeInfo.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapefileWriter.h"
#include "geo/ProjectionHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace golfview::demo {
namespace {

// All in metres. Neighbouring centre lines lie kCorridorSpacing apart, kCorridorTop is the height
// of the strip the holes run in, and kMargin is the rim around that strip and around each hole's
// perimeter.
constexpr double kCorridorSpacing = 110.0;
constexpr double kCorridorTop = 520.0;
constexpr double kMargin = 45.0;

// SplitMix64: the same numbers on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, each
    // exactly representable in a double.
    double Uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t _state;
};

struct Metres {
    double x, y;
};

// Places the plane's origin at the given longitude and latitude, x to the east and y to the north.
// A degree of longitude shrinks with the cosine of the latitude: at 60 degrees, a metre east takes
// twice as many degrees as a metre north.
class Frame {
public:
    Frame(double lon, double lat)
        : _lon(lon), _lat(lat), _cos(std::cos(lat * std::numbers::pi / 180.0)) {}
    ShapePoint ToDegrees(Metres m, double z = 0.0) const {
        return {_lon + m.x / (ProjectionHelper::kMetersPerDegree * _cos),
                _lat + m.y / ProjectionHelper::kMetersPerDegree, z};
    }

private:
    double _lon, _lat, _cos;
};

// Takes one random draw per vertex, so the vertex count affects what is drawn afterwards. A wobble
// of 0.08 scales the radius by 0.92 to 1.08. The ring is left open; the shapefile writer closes
// it.
std::vector<Metres> Ellipse(Metres c, double rx, double ry, int vertices, double wobble,
                            Random& random) {
    std::vector<Metres> ring;
    // Clockwise seen from above, as ESRI outer rings are.
    for (int i = 0; i < vertices; ++i) {
        const double a = -2.0 * std::numbers::pi * i / vertices;
        const double f = 1.0 + random.Uniform(-wobble, wobble);
        ring.push_back({c.x + rx * f * std::cos(a), c.y + ry * f * std::sin(a)});
    }
    return ring;
}

// Clockwise as long as x0 < x1 and y0 < y1.
std::vector<Metres> Rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

struct Hole {
    int number = 0;
    double cx = 0, yStart = 0, length = 0, bend = 0, direction = 1;
    // Position along the centre line, from the tee at t = 0 to the green at t = 1. The half sine
    // wave leaves both ends on cx and moves the middle by the full bend: with cx 75, yStart 55,
    // length 400 and direction 1, t = 0.5 gives (75 + bend, 255).
    Metres At(double t) const {
        return {cx + bend * std::sin(std::numbers::pi * t), yStart + direction * length * t};
    }
    // A hole with direction -1 ends below its start, so the lower and upper ends have to be picked
    // by value.
    double Bottom() const { return std::min(yStart, yStart + direction * length); }
    double Top() const { return std::max(yStart, yStart + direction * length); }
};

// A band along the centre line from t0 to t1, half as wide as `half`.
std::vector<Metres> Band(const Hole& hole, double t0, double t1, double half, int samples) {
    std::vector<Metres> left, right;
    for (int i = 0; i <= samples; ++i) {
        const double t = t0 + (t1 - t0) * i / samples;
        const Metres p = hole.At(t);
        // The direction comes from points just ahead and just behind. Clamping makes it one-sided
        // at tee and green, where the two points still differ, so the norm is not zero for a hole
        // with length.
        const Metres q = hole.At(std::min(1.0, t + 0.01));
        const Metres r = hole.At(std::max(0.0, t - 0.01));
        const double dx = q.x - r.x, dy = q.y - r.y;
        const double norm = std::hypot(dx, dy);
        const double nx = -dy / norm, ny = dx / norm;
        // Lets the width swing by up to 15 percent so that the edges are not parallel.
        const double w = half * (1.0 + 0.15 * std::sin(7.0 * t));
        left.push_back({p.x + nx * w, p.y + ny * w});
        right.push_back({p.x - nx * w, p.y - ny * w});
    }
    // Up one side and back down the other, so the outline does not cross itself.
    std::vector<Metres> ring(right.begin(), right.end());
    ring.insert(ring.end(), left.rbegin(), left.rend());
    // Keep outer rings clockwise whichever way the hole runs.
    double area = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Metres& a = ring[i];
        const Metres& b = ring[(i + 1) % ring.size()];
        // The shoelace sum, twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1)
        // gives 2. Positive means counter-clockwise, hence the reversal below.
        area += a.x * b.y - b.x * a.y;
    }
    if (area > 0) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Keeps a reference to the frame, which must outlive it. Shapes pile up in memory until Write.
class Layers {
public:
    explicit Layers(const Frame& frame) : _frame(frame) {}

    void Polygon(const std::string& layer, const std::vector<Metres>& ring, int hole) {
        ShapeToWrite shape;
        shape.Type = ShapeType::Polygon;
        shape.HoleNumber = hole;
        shape.Parts.emplace_back();
        for (const auto& m : ring) shape.Parts.back().push_back(_frame.ToDegrees(m));
        Add(layer, ShapeType::Polygon, std::move(shape));
    }
    void Line(const std::string& layer, const std::vector<Metres>& line, int hole) {
        ShapeToWrite shape;
        shape.Type = ShapeType::PolyLine;
        shape.HoleNumber = hole;
        shape.Parts.emplace_back();
        for (const auto& m : line) shape.Parts.back().push_back(_frame.ToDegrees(m));
        Add(layer, ShapeType::PolyLine, std::move(shape));
    }
    // For PointZ the height is the 0 that ToDegrees defaults to.
    void Point(const std::string& layer, Metres m, int hole, ShapeType type = ShapeType::Point) {
        ShapeToWrite shape;
        shape.Type = type;
        shape.HoleNumber = hole;
        shape.Points.push_back(_frame.ToDegrees(m));
        Add(layer, type, std::move(shape));
    }
    void Write(const std::string& folder) const { _layers.Write(folder); }

private:
    void Add(const std::string& layer, ShapeType type, ShapeToWrite shape) {
        _layers.Add(layer, type, std::move(shape));
    }
    const Frame& _frame;
    ShapefileLayers _layers;
};

// `tableNumber` goes into the files, while hole.number picks the features. Hole 10 of a split
// course is thus stored as 1 but looks as it does in an unsplit one.
void AddHole(Layers& layers, const Hole& hole, int tableNumber, Random& random) {
    const int n = tableNumber;
    // The centre line strays from cx by at most the bend, so widening by it keeps kMargin free on
    // both sides.
    const double x0 = hole.cx - kMargin - std::abs(hole.bend);
    const double x1 = hole.cx + kMargin + std::abs(hole.bend);
    const double y0 = hole.Bottom() - kMargin;
    const double y1 = hole.Top() + kMargin;
    layers.Polygon("perimeter", Rectangle(x0, y0, x1, y1), n);
    // The same rectangle again, in a layer of its own per hole, such as h7.
    layers.Polygon(fmt::format("h{}", n), Rectangle(x0, y0, x1, y1), n);

    const Metres tee = hole.At(0.0);
    layers.Polygon("teebox", Rectangle(tee.x - 6, tee.y - 10, tee.x + 6, tee.y + 10), n);

    // Lengths are drawn from 140 to 190 or from 290 to 470, so 200 separates the two groups
    // cleanly.
    const bool par3 = hole.length < 200.0;
    // Picks holes 1, 5, 13 and 17; hole 9 fits the pattern too but is a short one.
    const bool crossesWater = !par3 && hole.number % 4 == 1;
    if (!par3) {
        const double half = random.Uniform(14.0, 20.0);
        if (crossesWater) {
            // The fairway breaks off from 0.48 to 0.60 for the pond centred at 0.54. On the
            // shortest such hole, 290 m, the gap is about 35 m and the pond at most about 30 m
            // deep. The bridge runs from 0.47 to 0.61 and so overlaps both fairway ends.
            layers.Polygon("fairway", Band(hole, 0.25, 0.48, half, 16), n);
            layers.Polygon("fairway", Band(hole, 0.60, 0.88, half, 16), n);
            const Metres pond = hole.At(0.54);
            layers.Polygon("water", Ellipse(pond, 32.0, 14.0, 28, 0.08, random), n);
            // The bridge: a quad along the centre line over the pond.
            const Metres a = hole.At(0.47);
            const Metres b = hole.At(0.61);
            layers.Polygon("bridge",
                           {{a.x - 1.5, a.y}, {b.x - 1.5, b.y}, {b.x + 1.5, b.y}, {a.x + 1.5, a.y}},
                           n);
        } else {
            layers.Polygon("fairway", Band(hole, 0.25, 0.88, half, 24), n);
        }
        // Even holes have this bunker at larger x, odd ones at smaller x; the second bunker of a
        // long hole takes the opposite side.
        const double side = hole.number % 2 == 0 ? 1.0 : -1.0;
        const Metres fb = hole.At(0.62);
        layers.Polygon("bunker",
                       Ellipse({fb.x + side * (half + 8.0), fb.y}, 7.0, 4.5, 16, 0.15, random), n);
        if (hole.length > 380.0) {
            const Metres fb2 = hole.At(0.4);
            layers.Polygon(
                "bunker", Ellipse({fb2.x - side * (half + 6.0), fb2.y}, 6.0, 4.0, 16, 0.15, random),
                n);
        }
    }

    const Metres green = hole.At(1.0);
    layers.Polygon("green", Ellipse(green, 14.0, 12.0, 32, 0.06, random), n);
    layers.Point("greencenter", green, n);
    // Holes 5, 11 and 17 get a second green, so their number occurs twice in both green layers.
    // The 26 m offset keeps the two apart even at full wobble: 14.84 + 9.54 is 24.38.
    if (hole.number % 6 == 5) {
        const Metres second{green.x + 26.0, green.y - hole.direction * 6.0};
        layers.Polygon("green", Ellipse(second, 9.0, 8.0, 28, 0.06, random), n);
        layers.Point("greencenter", second, n);
    }
    // Short of the green: 24 m before its centre on a 400 m hole.
    const Metres front = hole.At(0.94);
    layers.Polygon("bunker", Ellipse({front.x - 16.0, front.y}, 5.0, 4.0, 16, 0.15, random), n);
    layers.Polygon(
        "bunker",
        Ellipse({front.x + 17.0, front.y + hole.direction * 4.0}, 5.5, 3.5, 16, 0.15, random), n);

    // A cart path beside the corridor, and trees along both sides of it.
    std::vector<Metres> path;
    for (int i = 0; i <= 12; ++i) {
        const Metres p = hole.At(i / 12.0);
        path.push_back({p.x + 30.0, p.y});
    }
    layers.Line("path", path, n);
    // Dividing by the length turns 25 m into a step of t: 0.0625 on a 400 m hole, which gives 15
    // rows of two trees.
    for (double t = 0.05; t < 0.95; t += 25.0 / hole.length) {
        const Metres p = hole.At(t);
        for (double side : {-1.0, 1.0}) {
            // The braces matter: they fix the order of the two draws, x before y, which plain
            // function arguments would not.
            layers.Point("3dtreepoint",
                         {p.x + side * random.Uniform(36.0, 44.0), p.y + random.Uniform(-5, 5)}, n,
                         ShapeType::PointZ);
        }
    }
    if (hole.number % 5 == 3) {
        const Metres waste = hole.At(0.15);
        layers.Polygon("sand", Ellipse({waste.x - 28.0, waste.y}, 10.0, 18.0, 20, 0.1, random), n);
    }
}

// Takes no random draws, so both elevation outputs describe the same terrain. The waves add up to
// at most 12, keeping heights between 28 and 52.
double Ground(double x, double y) {
    return 40.0 + 6.0 * std::sin(x / 140.0) + 4.0 * std::cos(y / 95.0) +
           2.0 * std::sin((x + y) / 60.0);
}

}  // namespace

void WriteCourse(const std::string& folder, const CourseOptions& options) {
    // The options are checked before the first folder or file is made.
    if (options.Holes < 1 || options.Holes > 18)
        throw std::invalid_argument("a course has 1 to 18 holes");
    if (options.Split && options.Holes != 18)
        throw std::invalid_argument("a split course has 18 holes");
    if (options.ElevationPoints < 0)
        throw std::invalid_argument("a negative number of elevation points");
    Random random(options.Seed);
    const Frame frame(options.Longitude, options.Latitude);

    // The holes are drawn up in full before any features, and both branches below then visit them
    // in the same order. A seed therefore gives the same course, split or not.
    std::vector<Hole> holes;
    for (int k = 0; k < options.Holes; ++k) {
        Hole hole;
        hole.number = k + 1;
        // Centre lines at 75, 185, 295 and so on.
        hole.cx = kMargin + 30.0 + k * kCorridorSpacing;
        hole.length = k % 3 == 2 ? random.Uniform(140.0, 190.0) : random.Uniform(290.0, 470.0);
        hole.bend = random.Uniform(-30.0, 30.0);
        hole.direction = k % 2 == 0 ? 1.0 : -1.0;
        // Directions alternate, starting at y = 55 going up or 555 going down. Even 470 m ends at
        // 525 or 85, inside the strip.
        hole.yStart = hole.direction > 0 ? kMargin + 10.0 : kMargin + kCorridorTop - 10.0;
        holes.push_back(hole);
    }

    std::filesystem::create_directories(folder);
    if (options.Split) {
        for (const auto& [sub, first] : {std::pair{"front", 0}, std::pair{"back", 9}}) {
            // A fresh collection for each half keeps the nines in separate files, with holes 10 to
            // 18 numbered 1 to 9 again.
            Layers layers(frame);
            for (int k = first; k < first + 9; ++k) {
                AddHole(layers, holes[static_cast<std::size_t>(k)],
                        holes[static_cast<std::size_t>(k)].number - first, random);
            }
            const std::string target = (std::filesystem::path(folder) / sub).string();
            std::filesystem::create_directories(target);
            layers.Write(target);
        }
    } else {
        Layers layers(frame);
        for (const Hole& hole : holes) AddHole(layers, hole, hole.number, random);
        layers.Write(folder);
    }

    // One hole gives 210 m and 18 give 2080 m, which leaves 135 m beyond the last centre line.
    const double width = 2.0 * kMargin + 60.0 + (options.Holes - 1) * kCorridorSpacing + 60.0;
    const double height = 2.0 * kMargin + kCorridorTop;
    std::ofstream json(std::filesystem::path(folder) /
                       std::string(CourseShapeName::ElevationFileName));
    json << "{\"type\": \"MultiPoint\", \"coordinates\": [";
    // Points are scattered up to 20 m past the edges of the course; zero points still give valid
    // JSON with an empty list.
    for (int i = 0; i < options.ElevationPoints; ++i) {
        const Metres m{random.Uniform(-20.0, width + 20.0), random.Uniform(-20.0, height + 20.0)};
        const ShapePoint p = frame.ToDegrees(m, Ground(m.x, m.y) + random.Uniform(-0.3, 0.3));
        json << (i ? "," : "") << fmt::format("[{:.9f},{:.9f},{:.2f}]", p.x, p.y, p.z);
    }
    json << "]}\n";
    // Closing first flushes the buffer, so the check also sees a failure in the last bytes.
    json.close();
    if (!json) throw std::runtime_error("cannot write the elevation file in " + folder);
    if (options.PointLayer) {
        // A surveyed grid, as the viewer's height map reads one: a node every grid step of
        // latitude and longitude over the course, each with its hole's corridor.
        std::vector<ShapeToWrite> points;
        // The grid step is in degrees but the loops run in metres. ToDegrees divides by the same
        // factors, so the nodes land one step apart in both directions.
        const double cosLat = std::cos(options.Latitude * std::numbers::pi / 180.0);
        const double stepX = Elevation::GridStep * ProjectionHelper::kMetersPerDegree * cosLat;
        const double stepY = Elevation::GridStep * ProjectionHelper::kMetersPerDegree;
        for (double y = 0.0; y <= height; y += stepY) {
            for (double x = 0.0; x <= width; x += stepX) {
                ShapeToWrite shape;
                shape.Type = ShapeType::PointZ;
                shape.Points.push_back(frame.ToDegrees({x, y}, Ground(x, y)));
                // The loop runs on after a match, so the later hole wins a tie: x = 130 is 55 m
                // from both 75 and 185 and goes to hole 2. A node outside every corridor, such as
                // x = 10, keeps 0.
                for (const Hole& hole : holes) {
                    if (std::abs(x - hole.cx) <= kCorridorSpacing / 2.0)
                        shape.HoleNumber = hole.number;
                }
                points.push_back(std::move(shape));
            }
        }
        // Lands in the main folder even for a split course, with holes numbered 1 to 18 there.
        WriteShapefile((std::filesystem::path(folder) / "Point").string(), ShapeType::PointZ,
                       points);
    }
}

}  // namespace golfview::demo
