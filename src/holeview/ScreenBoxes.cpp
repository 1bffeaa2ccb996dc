/*
 * Works out where the green, the flag, the tee box, the distance labels and the drawn screen texts
 * lie on a screen of a given size. Things in the world go through a Projector, which projects
 * their points with the main camera and grows one box over them, then clips and rounds it. Screen
 * texts and buttons skip that path, as they carry the extents they were drawn at. Without a main
 * camera the result holds only the size, and no texts either.
 */
#include "holeview/ScreenBoxes.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/ui/Ui.h"
#include "position/LabelLayout.h"
#include "position/SceneLabel.h"

#include <algorithm>
#include <cmath>

namespace golfview {

using platform::Vector3;

namespace {

// Grows a box over the projections of world points; false once one lies behind the camera.
struct Projector {
    const platform::Camera& camera;
    int width, height;
    // Inverted at the start, so the first point sets all four edges; a box still inverted in Box()
    // had no points.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Stays set: one point without a projection drops the whole box, however many others lie in
    // view.
    bool behind = false;

    void Add(const Vector3& p) {
        const auto s = camera.WorldToScreenPoint(p, width, height);
        if (!s) {
            behind = true;
            return;
        }
        // The camera counts y from the bottom edge and a PixelBox from the top: on a height of
        // 720, 700 becomes 20.
        const float y = static_cast<float>(height) - s->y;
        x0 = std::min(x0, s->x), x1 = std::max(x1, s->x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    void AddMeshes(const platform::SceneObject& object) {
        std::vector<platform::Renderer*> renderers;
        object.GetComponentsInChildren(renderers);
        for (const platform::Renderer* r : renderers) {
            // Hidden parts would widen the box beyond what is drawn.
            if (!r->Owner().ActiveInHierarchy() || !r->SharedMesh) continue;
            const platform::Matrix4 world = r->Owner().GetTransform().LocalToWorld();
            for (const Vector3& p : r->SharedMesh->Positions)
                Add(Vector3(world * glm::vec4(p, 1.0f)));
        }
    }
    // The box clipped to the screen, and whether it lay wholly inside; none when nothing of it
    // is on the screen.
    std::optional<PixelBox> Box(bool* whole) const {
        // Leaves `whole` as the caller had it, so the flags in ScreenBoxes keep their false.
        if (behind || !(x0 <= x1)) return std::nullopt;
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // Set before the test for a box off the screen, which can only give false here.
        if (whole) *whole = x0 >= 0.0f && y0 >= 0.0f && x1 <= w && y1 <= h;
        // A box that just touches an edge still counts and comes out with no width or height.
        if (x1 < 0.0f || y1 < 0.0f || x0 > w || y0 > h) return std::nullopt;
        // To tenths of a pixel: 103.27 becomes 103.3.
        auto round = [](float v) { return std::round(v * 10.0f) / 10.0f; };
        return PixelBox{round(std::clamp(x0, 0.0f, w)), round(std::clamp(y0, 0.0f, h)),
                        round(std::clamp(x1, 0.0f, w)), round(std::clamp(y1, 0.0f, h))};
    }
};

// The tee box the hole's start stands in (else the nearest), as world points on the ground.
std::vector<Vector3> TeeOutline(const CourseTerrainLoader& loader) {
    const HoleShapeInfo* shapes = loader.ShownHoleShapes();
    const HoleSceneInfo* scene = loader.ShownHoleScene();
    std::vector<Vector3> best;
    if (shapes == nullptr || scene == nullptr || !shapes->TeeboxShapeRecords ||
        !loader.CourseShapes)
        return best;
    const Vector3 tee = scene->TeeCenterPoint;
    float bestDistance = INFINITY;
    for (const auto& record : *shapes->TeeboxShapeRecords) {
        for (const ShapePart& part : record->Parts) {
            std::vector<Vector3> outline;
            std::vector<ShapePoint> flat;
            Vector3 mean(0.0f);
            for (const ShapePoint& q : part.Points) {
                Vector3 p = ProjectionHelper::GroundPosition(q, loader.CourseShapes->BasePoint);
                // The outline is draped on the terrain, each point at its own height, so the box
                // follows sloping ground.
                p.y = loader.GetTerrainHeight(p, loader.HoleTerrain);
                outline.push_back(p);
                // Takes x and z as the plane's axes, so the inside test ignores height.
                flat.push_back({p.x, p.z, 0.0});
                mean += p;
            }
            if (outline.empty()) continue;
            mean /= static_cast<float>(outline.size());
            // A part around the tee counts as distance 0. The others are ranked by the level
            // distance to the mean of their corners: with means 8 and 5 away, the second is taken.
            const float d = IsPointInsideShape(flat, {tee.x, tee.z, 0.0})
                                ? 0.0f
                                : glm::length(platform::Vector2(mean.x - tee.x, mean.z - tee.z));
            // Strictly less, so of two parts that both hold the tee the first one stays.
            if (d < bestDistance) {
                bestDistance = d;
                best = std::move(outline);
            }
        }
    }
    return best;
}

}  // namespace

ScreenBoxes MeasureScreenBoxes(CourseTerrainLoader& loader, int width, int height) {
    ScreenBoxes out;
    out.Width = width;
    out.Height = height;
    const platform::Camera* camera = platform::Camera::Main(loader.GetEngine());
    if (camera == nullptr) return out;
    // Starts a fresh Projector for each thing, so no box takes in another's points.
    auto project = [&](auto&& fill, bool* whole) {
        Projector p{*camera, width, height};
        fill(p);
        return p.Box(whole);
    };
    const std::vector<Vector3> green = loader.GreenOutline();
    if (!green.empty()) {
        out.Green = project(
            [&](Projector& p) {
                for (const Vector3& v : green) p.Add(v);
            },
            &out.GreenWhole);
    }
    if (const platform::SceneObject* flag = loader.Flag(); flag && flag->ActiveInHierarchy())
        out.Flag = project([&](Projector& p) { p.AddMeshes(*flag); }, &out.FlagWhole);
    if (const std::vector<Vector3> tee = TeeOutline(loader); !tee.empty()) {
        out.Tee = project(
            [&](Projector& p) {
                for (const Vector3& v : tee) p.Add(v);
            },
            &out.TeeWhole);
    }
    // The box covers the label's plate alone, while the stored point is the position of the
    // label's own object.
    auto label = [&](const platform::ObjectRef& ref, const char* kind) {
        // Comes first, because the label is dereferenced right after it.
        if (!position::LabelDrawn(ref)) return;
        const SceneLabel* l = position::LabelOf(ref);
        const platform::SceneObject* plate = l->Plate.Get();
        if (plate == nullptr) return;
        if (const auto box = project([&](Projector& p) { p.AddMeshes(*plate); }, nullptr))
            out.Labels.push_back({l->Text(), kind, l->Owner().GetTransform().Position(), *box});
    };
    label(loader.GreenCenterLabelRef, "centre");
    label(loader.GreenFrontLabelRef, "front");
    label(loader.GreenBackLabelRef, "back");
    for (const platform::ObjectRef& ref : loader.BunkerLabelRefs) label(ref, "bunker");
    // These have a kind of their own, so a reader of Labels meets five kinds in all.
    for (const platform::ObjectRef& ref : loader.CarryLabelRefs) label(ref, "carry");
    for (platform::Scene* scene : loader.GetEngine().LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            std::vector<platform::UiText*> texts;
            root->GetComponentsInChildren(texts);
            for (const platform::UiText* t : texts) {
                // A text without drawn width is left out. GolferTopTexts::Arrange zeroes the
                // extents when a text's content changes, so such a text is missing here until it
                // is drawn again.
                if (!t->Enabled() || !t->Owner().ActiveInHierarchy() || t->Text.empty() ||
                    !(t->DrawnMax.x > t->DrawnMin.x))
                    continue;
                // Copied as drawn, neither clipped nor rounded, and not rescaled to `width` and
                // `height`.
                out.Texts.push_back({t->Owner().Name(),
                                     t->Text,
                                     {t->DrawnMin.x, t->DrawnMin.y, t->DrawnMax.x, t->DrawnMax.y}});
            }
            std::vector<platform::UiButton*> buttons;
            root->GetComponentsInChildren(buttons);
            for (const platform::UiButton* b : buttons) {
                // Unlike a text, a button with an empty label is still listed, by its drawn width.
                if (!b->Enabled() || !b->Owner().ActiveInHierarchy() ||
                    !(b->DrawnMax.x > b->DrawnMin.x))
                    continue;
                out.Texts.push_back({"button " + b->Label,
                                     b->Label,
                                     {b->DrawnMin.x, b->DrawnMin.y, b->DrawnMax.x, b->DrawnMax.y}});
            }
        }
    }
    return out;
}

}  // namespace golfview
