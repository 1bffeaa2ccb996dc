#include "holeview/GreenSlopeView.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/ui/Ui.h"
#include "position/DistanceLabels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace golfview {
namespace {

using platform::Vector3;

// An arrow every few metres reads as a field of the break; closer, they crowd a small green.
constexpr int kArrowEveryNodes = 5;
// Each arrow's plane: the nodes within two of it, 5 x 5 m.
constexpr int kWindowNodes = 2;
// Below this the ground is level to the eye: no arrow.
constexpr double kLevelPercent = 0.3;
// Over the drawn ground, so the terrain's triangles do not cut through.
constexpr float kLift = 0.08f;
// A packed course's green heights are read only as it loads.
constexpr const char* kReadAtLoad = "its green heights are read when it loads";

bool InsideOutline(const ShapeFileRecord* outline, double lon, double lat) {
    if (outline == nullptr) return true;
    bool inside = false;
    const ShapePoint p{lon, lat, 0.0};
    for (const ShapePart& part : outline->Parts) {
        if (part.Points.size() >= 3) inside ^= IsPointInsideShape(part.Points, p);
    }
    if (outline->Parts.empty() && outline->Points.size() >= 3)
        inside = IsPointInsideShape(outline->Points, p);
    return inside;
}

// The longitude and latitude `metres` from a point towards `azimuth` degrees from north.
std::pair<double, double> Towards(double lon, double lat, double azimuth, double metres) {
    const double a = azimuth * std::numbers::pi / 180.0;
    const double north = ProjectionHelper::kMetersPerDegree;
    const double east = north * std::cos(lat * std::numbers::pi / 180.0);
    return {lon + metres * std::sin(a) / east, lat + metres * std::cos(a) / north};
}

std::shared_ptr<const platform::Material> ArrowMaterial() {
    static const auto material = [] {
        auto m = std::make_shared<platform::Material>();
        m->Name = "green slope arrow";
        m->Color = {0.98f, 0.98f, 0.92f};
        m->Unlit = true;
        return std::shared_ptr<const platform::Material>(m);
    }();
    return material;
}

// The arrows as one mesh in world space: a shaft and a head, flat on the ground, each
// triangle wound both ways so it shows from any side.
std::shared_ptr<platform::Mesh> ArrowMesh(const std::vector<SlopeArrow>& arrows,
                                          const CourseTerrainLoader& loader, const GeoFrame& base) {
    auto mesh = std::make_shared<platform::Mesh>();
    auto at = [&](std::pair<double, double> lonLat) {
        Vector3 p =
            ProjectionHelper::GroundPosition(ShapePoint{lonLat.first, lonLat.second, 0.0}, base);
        p.y = loader.GetTerrainHeight(p, loader.HoleTerrain) + kLift;
        return p;
    };
    auto triangle = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        const auto first = static_cast<std::uint32_t>(mesh->Positions.size());
        for (const Vector3& p : {a, b, c}) {
            mesh->Positions.push_back(p);
            mesh->TexCoords.push_back({0.0f, 0.0f});
        }
        for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 1u}) mesh->Triangles.push_back(first + i);
    };
    for (const SlopeArrow& arrow : arrows) {
        // Longer down a steeper slope: 2.25 m at 1 %, 4 m from 3.3 %.
        const double length = std::clamp(1.5 + 0.75 * arrow.Percent, 2.0, 4.0);
        const double a = arrow.FallDirection;
        auto point = [&](double along, double across) {
            const auto [lon, lat] = Towards(arrow.Lon, arrow.Lat, a, along - length / 2.0);
            const auto side = Towards(lon, lat, a + 90.0, across);
            return at(side);
        };
        const double neck = 0.62 * length;
        const Vector3 tailL = point(0.0, -0.2), tailR = point(0.0, 0.2);
        const Vector3 neckL = point(neck, -0.2), neckR = point(neck, 0.2);
        triangle(tailL, tailR, neckR);
        triangle(tailL, neckR, neckL);
        triangle(point(neck, -0.7), point(neck, 0.7), point(length, 0.0));
    }
    return mesh;
}

}  // namespace

std::vector<SlopeArrow> GreenSlopeArrows(const GreenHeightGrid& grid,
                                         const ShapeFileRecord* outline) {
    std::vector<SlopeArrow> arrows;
    // The lattice centred on the grid, so a green's arrows sit evenly inside it.
    const int c0 = (grid.Columns - 1) / 2 % kArrowEveryNodes;
    const int r0 = (grid.Rows - 1) / 2 % kArrowEveryNodes;
    for (int r = r0; r < grid.Rows; r += kArrowEveryNodes) {
        for (int c = c0; c < grid.Columns; c += kArrowEveryNodes) {
            const auto [lon, lat] = grid.NodeLonLat(c, r);
            if (!InsideOutline(outline, lon, lat)) continue;
            GreenHeightGrid window;
            window.Hole = grid.Hole;
            window.Spacing = grid.Spacing;
            const int cLow = std::max(0, c - kWindowNodes), rLow = std::max(0, r - kWindowNodes);
            const int cHigh = std::min(grid.Columns - 1, c + kWindowNodes);
            const int rHigh = std::min(grid.Rows - 1, r + kWindowNodes);
            std::tie(window.OriginLon, window.OriginLat) = grid.NodeLonLat(cLow, rLow);
            window.Columns = cHigh - cLow + 1;
            window.Rows = rHigh - rLow + 1;
            for (int wr = rLow; wr <= rHigh; ++wr) {
                for (int wc = cLow; wc <= cHigh; ++wc)
                    window.Heights.push_back(
                        grid.Heights[static_cast<std::size_t>(wr) * grid.Columns + wc]);
            }
            const GreenSlope local = FitGreenPlane(window, nullptr);
            if (!local.Available || local.Percent < kLevelPercent) continue;
            arrows.push_back({lon, lat, local.Percent, local.FallDirection});
        }
    }
    return arrows;
}

std::string GreenSlopeText(const GreenSlope& slope) {
    if (slope.Available)
        return fmt::format("Green slope {:.1f} % \u00b7 arrows point downhill", slope.Percent);
    if (slope.Reason.starts_with("no fine elevation for this green"))
        return "Green slope: no fine elevation for this green";
    if (slope.Reason.find("cannot be used") != std::string::npos)
        return "Green slope: its elevation file cannot be used";
    if (slope.Reason.find(kReadAtLoad) != std::string::npos)
        return "Green slope: shown from the course's next load";
    return fmt::format("Green slope: needs {} m elevation", GreenHeightLimits::kMaxCellMetres);
}

void HideGreenSlope(CourseTerrainLoader& loader) {
    if (platform::SceneObject* old = loader.GreenSlopeShown.Get()) {
        old->SetActive(false);
        loader.GetEngine().Destroy(*old);
    }
    loader.GreenSlopeShown = platform::ObjectRef{};
}

void ShowGreenSlope(CourseTerrainLoader& loader, const HoleShapeInfo& hole, const GeoFrame& base) {
    HideGreenSlope(loader);
    if (!position::ElevationAidsOn(loader) || !loader.CourseShapes) return;
    CourseShapeInfo& course = *loader.CourseShapes;
    // The aids turned on after the load: a plain folder's file is read now; a packed one's
    // only with the course's integrity record, as a load reads it.
    const bool packed =
        loader.Preferences && !loader.Preferences->EncryptedKey.value_or("").empty();
    if (!course.GreenHeightsRead && packed) {
        course.GreenHeightsRead = true;
        course.GreenHeightsError = fmt::format(
            "the course was loaded with the elevation aids off; {} with them on", kReadAtLoad);
    } else if (!course.GreenHeightsRead) {
        course.GreenHeightsRead = true;
        const std::string folder =
            loader.Preferences ? loader.Preferences->FilesPath.value_or("") : std::string();
        try {
            course.FineGreenHeights = ReadGreenHeights(folder);
        } catch (const std::exception& e) {
            course.GreenHeightsError = e.what();
            loader.GetEngine().GetLog().Write(e.what());
        }
    }
    const ShapeFileRecord* green = loader.GetActiveGreenRecord(hole);
    const GreenSlope slope = GreenSlopeOf(course.FineGreenHeights, course.GreenHeightsError,
                                          loader.ShownHoleNumber, green);
    platform::SceneObject& shown = loader.Owner().CreateChild("GreenSlope");
    loader.GreenSlopeShown = &shown;
    platform::SceneObject& text = shown.CreateChild("GreenSlopeText");
    auto& ui = text.AddComponent<platform::UiText>();
    ui.Text = GreenSlopeText(slope);
    // Under the top row (and the hole's length, where it goes under the distance): the
    // golfer's view frames the hole below it.
    ui.Anchor = {0.5f, 0.175f};
    ui.Scale = 0.7f;
    if (!slope.Available) return;
    const std::vector<SlopeArrow> arrows = GreenSlopeArrows(*slope.Grid, green);
    if (arrows.empty()) return;
    platform::SceneObject& drawn = shown.CreateChild("GreenSlopeArrows");
    drawn.SetLayer(loader.Owner().Layer());
    auto& renderer = drawn.AddComponent<platform::Renderer>();
    renderer.SharedMesh = ArrowMesh(arrows, loader, base);
    renderer.SharedMaterial = ArrowMaterial();
    renderer.CastShadows = false;
}

}  // namespace golfview
