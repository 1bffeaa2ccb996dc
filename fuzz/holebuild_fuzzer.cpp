// The steps that turn a hole's records into ground and meshes, on rings and lines of any floats:
// both triangulators (every index in range, even-odd vertices inside the ring's box), a line
// resampled and made a ribbon (bounded however long or non-finite the line), and a terrain's
// height grid from samples (heights finite whatever the samples). The first byte picks the
// steps; the rest is read as floats.
#include "platform/geometry/EvenOdd.h"
#include "platform/geometry/Triangulator.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainHeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using golfview::platform::Vector2;

void CheckTriangulators(const std::vector<Vector2>& ring) {
    const auto ears = golfview::platform::Triangulate(ring);
    if (ears.size() % 3 != 0) std::abort();
    for (std::uint32_t index : ears)
        if (index >= ring.size()) std::abort();

    const auto mesh = golfview::platform::TriangulateEvenOdd(ring);
    if (mesh.Triangles.size() % 3 != 0) std::abort();
    for (std::uint32_t index : mesh.Triangles)
        if (index >= mesh.Vertices.size()) std::abort();
    bool finite = true;
    Vector2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (const Vector2& p : ring) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    if (!finite) return;
    // Crossings are computed in float: allow their rounding at the box's scale.
    const float slack = 1e-3f * std::max({1.0f, std::abs(low.x), std::abs(low.y), std::abs(high.x),
                                          std::abs(high.y)});
    for (const Vector2& v : mesh.Vertices) {
        if (v.x < low.x - slack || v.x > high.x + slack || v.y < low.y - slack ||
            v.y > high.y + slack) {
            std::abort();
        }
    }
}

void CheckLine(const std::vector<float>& numbers) {
    golfview::ShapePart part;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        part.Points.push_back({5.0 + numbers[i] * 1e-3, 50.0 + numbers[i + 1] * 1e-3, 0.0});
    const auto points =
        golfview::terrain::ResampleLine(part, golfview::GeoFrame::At({5.0, 50.0, 0.0}, false));
    // One point a metre over at most a course's 50 km a segment, and the last.
    if (points.size() > part.Points.size() * 50'001 + 1) std::abort();
    float length = 0.0f;
    const auto mesh = golfview::terrain::BuildRibbon(points, 1.0f, true, 0.05f, {}, length);
    (void)mesh;
}

void CheckHeights(const std::vector<float>& numbers) {
    std::vector<Vector2> vertices;
    std::vector<float> elevations;
    bool finite = true;
    for (std::size_t i = 0; i + 2 < numbers.size(); i += 3) {
        vertices.push_back({numbers[i], numbers[i + 1]});
        elevations.push_back(numbers[i + 2]);
        finite = finite && std::isfinite(numbers[i]) && std::isfinite(numbers[i + 1]) &&
                 std::isfinite(numbers[i + 2]);
    }
    golfview::platform::TerrainData terrain(33, 32);
    golfview::terrain::UpdateTerrainHeightMap(vertices, elevations, terrain);
    if (!finite) return;
    for (float h : terrain.Heights())
        if (!std::isfinite(h)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + sizeof(float)) return 0;
    std::vector<float> numbers((size - 1) / sizeof(float));
    std::memcpy(numbers.data(), data + 1, numbers.size() * sizeof(float));
    if (data[0] & 1) {
        std::vector<Vector2> ring;
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            ring.push_back({numbers[i], numbers[i + 1]});
        CheckTriangulators(ring);
    }
    if (data[0] & 2) CheckLine(numbers);
    if (data[0] & 4) CheckHeights(numbers);
    return 0;
}
