#include "position/LabelLayout.h"

#include "camera/FacingMarkers.h"
#include "camera/HoleFraming.h"
#include "geo/ProjectionHelper.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "position/DistanceLabels.h"
#include "position/SceneLabel.h"
#include "terrain/TerrainReads.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace golfview::position {

using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kGap = 4.0f;     // pixels between plates, and around the flag
constexpr float kStand = 8.0f;   // pixels from a hazard's point up to its plate
constexpr float kNearer = 0.6f;  // of a label's depth, where its plate is put

float FlatDistance(const Vector3& a, const Vector3& b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

// Horizontal distance from p to the segment a-b.
float SegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 0.0f ? std::clamp(glm::dot(ap, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const ScreenRect& r, const ScreenRect& area) {
    return r.Left >= area.Left && r.Right <= area.Right && r.Top >= area.Top &&
           r.Bottom <= area.Bottom;
}

ScreenRect Around(const Vector2& centre, const Vector2& half) {
    return {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y};
}

// The main camera's projection, in pixels from the top left.
struct Lens {
    Vector3 eye, forward, right, up;
    float focal = 1.0f, width = 1.0f, height = 1.0f;

    std::optional<Vector2> Project(const Vector3& p, float& depth) const {
        const Vector3 v = p - eye;
        depth = glm::dot(v, forward);
        if (!(depth > 1.0f)) return std::nullopt;
        return Vector2(0.5f * width + glm::dot(v, right) * focal / depth,
                       0.5f * height - glm::dot(v, up) * focal / depth);
    }
    // The world point at `depth` seen at screen point s.
    Vector3 Unproject(const Vector2& s, float depth) const {
        return eye + forward * depth + right * ((s.x - 0.5f * width) * depth / focal) +
               up * ((0.5f * height - s.y) * depth / focal);
    }
};

}  // namespace

bool LabelDrawn(const platform::ObjectRef& ref) {
    const SceneLabel* label = LabelOf(ref);
    if (label == nullptr || !label->Owner().ActiveInHierarchy() || !label->Shown()) return false;
    const platform::SceneObject* facing = label->CameraFacingTransform.Get();
    return facing == nullptr || facing->ActiveInHierarchy();
}

std::vector<Vector3> HazardsAlongPlay(const HoleSceneInfo& hole, const Vector3& greenCenter) {
    std::vector<Vector3> line{hole.TeeCenterPoint};
    if (hole.FairwayPathPoints)
        line.insert(line.end(), hole.FairwayPathPoints->begin(), hole.FairwayPathPoints->end());
    line.push_back(greenCenter);
    // Past the green along the last leg that has a length.
    for (std::size_t i = line.size() - 1; i > 0; --i) {
        const Vector3 leg = greenCenter - line[i - 1];
        const float length = FlatDistance(greenCenter, line[i - 1]);
        if (length > 1.0f) {
            line.push_back(greenCenter + Vector3(leg.x, 0.0f, leg.z) * (kPastGreenMetres / length));
            break;
        }
    }
    std::vector<Vector3> hazards;
    if (!hole.BunkerFrontPoints) return hazards;
    for (const Vector3& p : *hole.BunkerFrontPoints) {
        float nearest = INFINITY;
        for (std::size_t i = 1; i < line.size(); ++i)
            nearest = std::min(nearest, SegmentDistance(p, line[i - 1], line[i]));
        if (nearest <= kCorridorMetres) hazards.push_back(p);
    }
    return hazards;
}

void PlaceHazardLabels(HoleViewState& view, platform::SceneObject& parent,
                       const HoleSceneInfo& hole, const Vector3& greenCenter) {
    view.CarryLabelParent = &parent;
    for (const Vector3& p : HazardsAlongPlay(hole, greenCenter)) {
        platform::SceneObject* object = platform::Instantiate(view.DistanceTemplate, parent);
        if (object == nullptr) return;
        object->GetTransform().SetPosition(
            {p.x, terrain::GetTerrainHeight(p, view.HoleTerrain), p.z});
        view.HoleItemRefs.emplace_back(object);
        view.BunkerLabelRefs.emplace_back(object);
    }
}

void GolferLabelLayout::LateUpdate() {
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (camera == nullptr || camera->Orthographic || View == nullptr) return;
    const platform::Input& input = GetEngine().GetInput();
    const float tangent = std::tan(glm::radians(camera->FieldOfView) * 0.5f);
    if (!(tangent > 0.0f) || input.ScreenHeight() <= 0 || input.ScreenWidth() <= 0) return;
    const platform::Transform& eye = camera->Owner().GetTransform();
    Lens view{eye.Position(),
              eye.Forward(),
              eye.Right(),
              eye.Up(),
              static_cast<float>(input.ScreenHeight()) / (2.0f * tangent),
              static_cast<float>(input.ScreenWidth()),
              static_cast<float>(input.ScreenHeight())};
    // Plates stay on the screen and off the screen texts.
    ScreenRect area = FreeScreenArea(GetEngine(), input.ScreenWidth(), input.ScreenHeight(), 0.0f);
    area = {area.Left + 2.0f, area.Top, area.Right - 2.0f, area.Bottom - 2.0f};
    std::vector<ScreenRect> taken;

    // The flag: grown from its foot until its pole stands kFlagPixels tall on the screen.
    std::optional<ScreenRect> flagBox;
    if (platform::SceneObject* flag = View->FlagRef.Get(); flag && flag->ActiveInHierarchy()) {
        constexpr float kPole = 2.4f, kCloth = 1.2f;
        const Vector3 foot = flag->GetTransform().Position();
        float depth = 0.0f, topDepth = 0.0f;
        const auto base = view.Project(foot, depth);
        const auto top = view.Project(foot + Vector3(0.0f, kPole, 0.0f), topDepth);
        if (base && top && base->y - top->y > 1e-3f) {
            const float scale = std::max(1.0f, kFlagPixels / (base->y - top->y));
            flag->GetTransform().SetLocalScale(Vector3(scale));
            const float tall = (base->y - top->y) * scale;
            const float wide = kCloth * scale * view.focal / depth;
            flagBox = ScreenRect{base->x - wide - kGap, base->y - tall - kGap,
                                 base->x + wide + kGap, base->y + kGap};
            taken.push_back(*flagBox);
        }
    }

    // The green's outline on the screen: its labels keep off it.
    std::optional<ScreenRect> greenBox;
    if (View->FlagRef.Get() != _outlineFlag) {
        _outlineFlag = View->FlagRef.Get();
        _outline.clear();
        const HoleShapeInfo* shapes = View->ShownHoleShapes();
        const ShapeFileRecord* record = shapes ? GetActiveGreenRecord(*View, *shapes) : nullptr;
        if (record != nullptr && !record->Parts.empty() && View->CourseShapes) {
            for (const ShapePoint& q : record->Parts.front().Points) {
                Vector3 p = ProjectionHelper::GroundPosition(q, View->CourseShapes->BasePoint);
                p.y = terrain::GetTerrainHeight(p, View->HoleTerrain);
                _outline.push_back(p);
            }
        }
    }
    for (const Vector3& p : _outline) {
        float depth = 0.0f;
        const auto s = view.Project(p, depth);
        if (!s) continue;
        greenBox =
            greenBox ? ScreenRect{std::min(greenBox->Left, s->x), std::min(greenBox->Top, s->y),
                                  std::max(greenBox->Right, s->x), std::max(greenBox->Bottom, s->y)}
                     : ScreenRect{s->x, s->y, s->x, s->y};
    }

    // The labels in the order of keeping.
    std::vector<SceneLabel*> green;
    for (const platform::ObjectRef* ref :
         {&View->GreenCenterLabelRef, &View->GreenFrontLabelRef, &View->GreenBackLabelRef}) {
        if (SceneLabel* label = LabelOf(*ref); label && label->Shown()) green.push_back(label);
    }
    std::vector<SceneLabel*> hazards;
    for (const platform::ObjectRef& ref : View->BunkerLabelRefs) {
        if (SceneLabel* label = LabelOf(ref); label && label->Shown()) hazards.push_back(label);
    }
    const HoleSceneInfo* hole = View->ShownHoleScene();
    const Vector3 from = View->LastPlayerPos ? *View->LastPlayerPos
                         : hole != nullptr   ? hole->TeeCenterPoint
                                             : view.eye;
    auto nearer = [&from](SceneLabel* a, SceneLabel* b) {
        return FlatDistance(a->Owner().GetTransform().Position(), from) <
               FlatDistance(b->Owner().GetTransform().Position(), from);
    };
    std::stable_sort(hazards.begin(), hazards.end(), nearer);
    // The carries' edges (elevation aids) after every hazard, nearest first too.
    std::vector<SceneLabel*> carries;
    for (const platform::ObjectRef& ref : View->CarryLabelRefs) {
        if (SceneLabel* label = LabelOf(ref); label && label->Shown()) carries.push_back(label);
    }
    std::stable_sort(carries.begin(), carries.end(), nearer);
    hazards.insert(hazards.end(), carries.begin(), carries.end());

    // A label's size on the screen: grown until its text is kGlyphPixels high.
    struct Sized {
        SceneLabel* label;
        platform::SceneObject* facing;
        float depth, scale;
        Vector2 at, half;
    };
    auto measure = [&](SceneLabel& label) -> std::optional<Sized> {
        platform::SceneObject* facing = label.CameraFacingTransform.Get();
        if (facing == nullptr) return std::nullopt;
        float depth = 0.0f;
        const auto at = view.Project(label.Owner().GetTransform().Position(), depth);
        const float textHeight = label.PlateHeight() / 1.8f;
        if (!at || !(textHeight > 0.0f)) {
            facing->SetActive(false);
            return std::nullopt;
        }
        const float perMetre = view.focal / depth;
        // One size on the whole screen, near or far: the text kGlyphPixels high.
        const float scale = kGlyphPixels / (textHeight * perMetre);
        return Sized{&label,
                     facing,
                     depth,
                     scale,
                     *at,
                     Vector2(0.5f * label.PlateWidth() * scale * perMetre + 0.5f * kGap,
                             0.5f * label.PlateHeight() * scale * perMetre + 0.5f * kGap)};
    };
    // Its own place first, then steps up, down and aside, nearer before farther; left out when
    // none is free.
    auto settle = [&](const Sized& s, const Vector2& want) {
        static const int kSteps[][2] = {{0, 0},  {0, -1},  {0, 1},  {-1, 0},  {1, 0},  {-1, -1},
                                        {1, -1}, {-1, 1},  {1, 1},  {0, -2},  {0, 2},  {-2, 0},
                                        {2, 0},  {0, -3},  {0, 3},  {-1, -2}, {1, -2}, {-1, 2},
                                        {1, 2},  {-2, -1}, {2, -1}, {-2, 1},  {2, 1}};
        for (const auto& step : kSteps) {
            const Vector2 centre = want + Vector2(static_cast<float>(step[0]) * s.half.x,
                                                  static_cast<float>(step[1]) * 2.0f * s.half.y);
            const ScreenRect box = Around(centre, s.half);
            if (!Inside(box, area)) continue;
            if (std::any_of(taken.begin(), taken.end(),
                            [&box](const ScreenRect& r) { return Overlap(box, r); }))
                continue;
            taken.push_back(box);
            // Nearer the camera on the same line of sight, grown to the same size on the screen:
            // a plate moved aside from its point must not sink into the ground there.
            const Vector3 world = view.Unproject(centre, kNearer * s.depth);
            s.facing->SetActive(true);
            s.facing->GetTransform().SetPosition(world);
            s.facing->GetTransform().SetLocalScale(Vector3(kNearer * s.scale));
            for (const platform::ObjectRef* part : {&s.label->Plate, &s.label->DistanceLabel}) {
                if (platform::SceneObject* o = part->Get()) {
                    if (auto* r = o->GetComponent<platform::Renderer>()) r->CastShadows = false;
                }
            }
            s.facing->GetTransform().SetRotation(UprightFacingRotation(world, view.eye));
            return;
        }
        s.facing->SetActive(false);
    };

    // The green's labels in a column beside the flag, the farther above: to the flag's right,
    // or to its left at the screen's edge. Placed in the order of keeping.
    std::vector<Sized> column;
    for (SceneLabel* label : green) {
        if (auto s = measure(*label)) column.push_back(*s);
    }
    // Beside the flag and clear of the green: right of both, else left of both.
    const float rightEdge =
        std::max(flagBox ? flagBox->Right : 0.0f, greenBox ? greenBox->Right + kGap : 0.0f);
    const float leftEdge = std::min(flagBox ? flagBox->Left : view.width,
                                    greenBox ? greenBox->Left - kGap : view.width);
    const bool left =
        flagBox && !column.empty() && rightEdge + 2.0f * column.front().half.x > area.Right;
    float top = flagBox ? flagBox->Top : 0.0f;
    std::vector<Vector2> wants(column.size());
    for (std::size_t k = column.size(); k-- > 0;) {  // the column top down: back, front
        const Sized& s = column[k];
        if (flagBox) {
            wants[k] = {left ? leftEdge - s.half.x : rightEdge + s.half.x, top + s.half.y};
            top += 2.0f * s.half.y + 0.5f;  // clear of the one above, whatever the rounding
        } else {
            wants[k] = {s.at.x, s.at.y - kStand - s.half.y};
        }
    }
    for (std::size_t k = 0; k < column.size(); ++k) settle(column[k], wants[k]);
    for (SceneLabel* label : hazards) {
        if (auto s = measure(*label)) settle(*s, {s->at.x, s->at.y - kStand - s->half.y});
    }
}

}  // namespace golfview::position
