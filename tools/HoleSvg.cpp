/*
 * Draws one hole as an SVG text seen from above. A canvas built from the hole shape's bounds fixes
 * the scale and origin that everything shares. Shape records are projected to ground positions
 * against the course's base point first, while scene points are used as they come. Each drawing
 * call appends elements to one stream, so what is drawn later covers what was drawn earlier. The
 * finishing call wraps that stream in the SVG header and background.
 */
#include "HoleSvg.h"

#include "geo/ProjectionHelper.h"
#include "scene/CourseSceneDataLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <sstream>

namespace golfview::tools {
namespace {

using platform::Vector3;

class Canvas {
public:
    // The bounds get 10 ground units of margin on every side. If they run from 0 to 180 in x and 0
    // to 430 in z, the padded box is 200 by 450, the scale is 900 / 450 = 2 and the picture is 400
    // by 900.
    Canvas(const ShapeFile& hole, const GeoFrame& base) : _base(base) {
        const Vector3 lo = ProjectionHelper::GroundPosition({hole.XMin, hole.YMin, 0}, base);
        const Vector3 hi = ProjectionHelper::GroundPosition({hole.XMax, hole.YMax, 0}, base);
        _minX = lo.x - 10.0f;
        _maxZ = hi.z + 10.0f;
        const float width = hi.x - lo.x + 20.0f;
        const float height = hi.z - lo.z + 20.0f;
        // One scale serves both axes, so shapes keep their proportions and the longer side comes
        // to 900. The margin also keeps the divisor above zero when the bounds are a single point.
        _scale = 900.0f / std::max(width, height);
        _width = width * _scale;
        _height = height * _scale;
    }
    float X(const Vector3& p) const { return (p.x - _minX) * _scale; }
    // SVG's y grows downwards, so z is measured from the top edge. With a top of 440 and a scale
    // of 2, z = 430 lands at 20 and z = 0 at 880.
    float Y(const Vector3& p) const { return (_maxZ - p.z) * _scale; }

    // Every part becomes a closed path of its own, so a part lying inside another is painted over
    // it, not cut out of it. Absent records draw nothing.
    void Records(const OptionalRecords& records, const char* fill, const char* stroke,
                 float opacity = 1.0f) {
        if (!records) return;
        for (const auto& record : *records) {
            for (const auto& part : record->Parts) {
                std::string d;
                for (const auto& q : part.Points) {
                    const Vector3 g = ProjectionHelper::GroundPosition(q, _base);
                    d += fmt::format("{}{:.1f},{:.1f} ", d.empty() ? "M" : "L", X(g), Y(g));
                }
                // A part without points would leave a path holding only the closing "Z".
                if (d.empty()) continue;
                _body
                    << fmt::format(
                           R"(<path d="{}Z" fill="{}" fill-opacity="{}" stroke="{}" stroke-width="1"/>)",
                           d, fill, opacity, stroke)
                    << '\n';
            }
        }
    }
    // Takes ground positions, unlike Records, which projects its points itself. The path stays
    // open and needs fill="none", because SVG would otherwise fill the area it spans.
    void Line(const std::optional<PointList>& points, const char* stroke) {
        if (!points || points->empty()) return;
        std::string d;
        for (const auto& p : *points)
            d += fmt::format("{}{:.1f},{:.1f} ", d.empty() ? "M" : "L", X(p), Y(p));
        _body << fmt::format(R"(<path d="{}" fill="none" stroke="{}" stroke-width="2"/>)", d,
                             stroke)
              << '\n';
    }
    // The radius is in picture units and doesn't follow the scale, so dots look the same on short
    // and long holes. The title is written unescaped and must hold no markup characters.
    void Dot(const Vector3& p, float r, const char* fill, const std::string& title = {}) {
        _body << fmt::format(
            R"(<circle cx="{:.1f}" cy="{:.1f}" r="{}" fill="{}" stroke="black" stroke-width="0.5">)",
            X(p), Y(p), r, fill);
        if (!title.empty()) _body << "<title>" << title << "</title>";
        _body << "</circle>\n";
    }
    std::string Finish() const {
        return fmt::format(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="{:.0f}" height="{:.0f}">)"
            "\n<rect width=\"100%\" height=\"100%\" fill=\"#7a9a5a\"/>\n{}</svg>\n",
            _width, _height, _body.str());
    }

private:
    GeoFrame _base;
    float _minX = 0, _maxZ = 0, _scale = 1, _width = 0, _height = 0;
    std::ostringstream _body;
};

}  // namespace

std::string HoleSvg(const CourseShapeInfo& course, const HoleShapeInfo& shapes,
                    const HoleSceneInfo& scene) {
    // HoleShape is dereferenced unchecked, so the caller must pass a hole that has one.
    Canvas canvas(*shapes.HoleShape, course.BasePoint);
    // The order is the stacking: the perimeter lies at the bottom, with greens and bunkers last so
    // that the broader layers can't hide them.
    canvas.Records(shapes.PerimeterShapeRecords, "#8fb36a", "#5a7a3a");
    canvas.Records(course.SandShapeRecords, "#e0d29a", "#b0a060");
    canvas.Records(shapes.FairwayShapeRecords, "#5fbf4f", "#3f8f2f");
    canvas.Records(course.WaterShapeRecords, "#3f7fdf", "#2f5faf");
    canvas.Records(course.BridgeShapeRecords, "#8b5a2b", "#5a3a1b");
    canvas.Records(shapes.TeeboxShapeRecords, "#4f9f3f", "#2f6f2f");
    canvas.Records(shapes.GreenShapeRecords, "#7fef6f", "#3faf2f");
    canvas.Records(shapes.BunkerShapeRecords, "#f0e0a0", "#c0b070");
    // Paths are drawn as open lines, so their points are projected here before Line gets them.
    if (course.PathShapeRecords) {
        for (const auto& record : *course.PathShapeRecords) {
            for (const auto& part : record->Parts) {
                PointList line;
                for (const auto& q : part.Points)
                    line.push_back(ProjectionHelper::GroundPosition(q, course.BasePoint));
                canvas.Line(line, "#a08060");
            }
        }
    }
    if (scene.TreePoints) {
        for (const auto& p : *scene.TreePoints) canvas.Dot(p, 3.0f, "#1f5f1f");
    }
    canvas.Line(scene.FairwayPathPoints, "#ffffff");
    canvas.Dot(scene.TeeCenterPoint, 5.0f, "#ffffff", "tee centre");
    for (const auto& g : scene.GreenCenterPoints) canvas.Dot(g, 5.0f, "#ff2020", "green centre");
    // Front and back are worked out for the first green only, from its centre, its shape record
    // and the tee. They are drawn as a pair or left out.
    if (!scene.GreenCenterPoints.empty() && shapes.GreenShapeRecords &&
        !shapes.GreenShapeRecords->empty()) {
        const auto [front, back] = CourseSceneDataLoader::GetGreenFrontBackPoints(
            scene.GreenCenterPoints.front(), shapes.GreenShapeRecords->front().get(),
            scene.TeeCenterPoint, course.BasePoint);
        if (front && back) {
            canvas.Dot(*front, 4.0f, "#ffff00", "green front");
            canvas.Dot(*back, 4.0f, "#ff8000", "green back");
        }
    }
    if (scene.BunkerFrontPoints) {
        for (const auto& p : *scene.BunkerFrontPoints)
            canvas.Dot(p, 3.0f, "#ff00ff", "bunker front");
    }
    return canvas.Finish();
}

}  // namespace golfview::tools
