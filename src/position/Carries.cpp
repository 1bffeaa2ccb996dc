/*
 * Finds where the straight line from the player to the green crosses hazards and turns each
 * crossing into distances and labels. Shape records are projected into ground rings, the line is
 * cut against them, and the first and last cut become the near and far edge of a carry.
 * UpdateCarries stores the result in the view and then writes it onto a pool of labels that grows
 * when needed and is reused between calls. It reads the texts of the bunker labels, so those must
 * be up to date before it runs.
 */
#include "position/Carries.h"

#include "geo/ProjectionHelper.h"
#include "position/DistanceLabels.h"
#include "position/SceneLabel.h"
#include "terrain/TerrainReads.h"

#include <algorithm>
#include <cmath>

namespace golfview::position {

using platform::Vector3;

namespace {

// Casts a ray from p towards +x and flips `inside` at each edge it meets. All rings share the one
// flag, so a point within an inner ring flips twice and counts as outside: that is how islands and
// holes work.
bool InsideRings(const std::vector<std::vector<Vector3>>& rings, const Vector3& p) {
    bool inside = false;
    for (const std::vector<Vector3>& ring : rings) {
        // j starts at the last point, so the closing edge is tested too. For an empty ring the
        // subtraction wraps round, but the body does not run.
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vector3& u = ring[i];
            const Vector3& v = ring[j];
            // The two comparisons differ only when the edge spans p.z, which also rules out a zero
            // divisor. A vertex level with p counts as below, so two edges meeting there are not
            // both counted when the outline passes through. With an edge from (0, 0) to (4, 2) and
            // p at (1, 1), the edge is met at x = 2, so it flips.
            if ((u.z > p.z) != (v.z > p.z) && p.x < (v.x - u.x) * (p.z - u.z) / (v.z - u.z) + u.x)
                inside = !inside;
        }
    }
    return inside;
}

std::vector<std::vector<Vector3>> Rings(const ShapeFileRecord& record, const GeoFrame& base) {
    std::vector<std::vector<Vector3>> rings;
    for (const ShapePart& part : record.Parts) {
        // Fewer than three points enclose no area. The remaining parts go into one list, so a
        // record of several parts is handled as a single shape.
        if (part.Points.size() < 3) continue;
        auto& ring = rings.emplace_back();
        for (const ShapePoint& q : part.Points)
            ring.push_back(ProjectionHelper::GroundPosition(q, base));
    }
    return rings;
}

}  // namespace

std::optional<std::pair<float, float>> CrossedSpan(const std::vector<std::vector<Vector3>>& rings,
                                                   const Vector3& a, const Vector3& b) {
    if (rings.empty() || InsideRings(rings, a) || InsideRings(rings, b)) return std::nullopt;
    const float dx = b.x - a.x, dz = b.z - a.z;
    // Started the wrong way round, so that the first hit sets both and no hit leaves first > last.
    float first = INFINITY, last = -INFINITY;
    for (const std::vector<Vector3>& ring : rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vector3& u = ring[j];
            const Vector3& v = ring[i];
            const float ex = v.x - u.x, ez = v.z - u.z;
            // Solves a + t(b - a) = u + s(v - u) by cross products. For a = (0, 0), b = (0, 100)
            // and an edge from (-5, 40) to (5, 40), the denominator is -1000, t = 0.4 and s = 0.5:
            // the line is cut at 40% of its length, halfway along the edge.
            const float denominator = dx * ez - dz * ex;
            if (std::fabs(denominator) < 1e-9f) continue;  // parallel: the next edges tell
            const float t = ((u.x - a.x) * ez - (u.z - a.z) * ex) / denominator;
            const float s = ((u.x - a.x) * dz - (u.z - a.z) * dx) / denominator;
            // Both fractions must lie within 0 to 1, ends included; otherwise the infinite lines
            // meet but the segments do not.
            if (t < 0.0f || t > 1.0f || s < 0.0f || s > 1.0f) continue;
            first = std::min(first, t);
            last = std::max(last, t);
        }
    }
    if (!(first <= last)) return std::nullopt;
    return std::make_pair(first, last);
}

// A shape the line enters more than once still gives one carry, from the first entry to the last
// exit, with any ground between counted in.
std::vector<HoleViewState::Carry> CarriesAlong(const HoleViewState& view, const Vector3& start,
                                               const Vector3& green, const GeoFrame& base,
                                               DistanceUnitType unit, bool playsLike) {
    std::vector<HoleViewState::Carry> carries;
    const HoleShapeInfo* shapes = view.ShownHoleShapes();
    const float fromHeight = terrain::GetTerrainHeight(start, view.HoleTerrain);
    auto add = [&](const OptionalRecords& records, bool water) {
        if (!records) return;
        for (const auto& record : *records) {
            const auto span = CrossedSpan(Rings(*record, base), start, green);
            if (!span) continue;
            HoleViewState::Carry c;
            c.Water = water;
            // The fractions come from the x-z plane, so the interpolated y is replaced by the
            // ground height below before anything is measured.
            c.Near = start + (green - start) * span->first;
            c.Far = start + (green - start) * span->second;
            c.Near.y = terrain::GetTerrainHeight(c.Near, view.HoleTerrain);
            c.Far.y = terrain::GetTerrainHeight(c.Far, view.HoleTerrain);
            c.Reach = ProjectionHelper::DistanceBetweenPoints(start, c.Near, base, unit);
            c.Over = ProjectionHelper::DistanceBetweenPoints(start, c.Far, base, unit);
            c.ReachText = DistanceText(c.Reach, unit);
            c.OverText = DistanceText(c.Over, unit);
            if (playsLike) {
                // The rise is in metres from the ground at `start`, one for each edge: a bunker
                // climbing away from the player can play longer to carry than to reach.
                c.ReachPlaysLike = PlaysLikeDistance(c.Reach, c.Near.y - fromHeight, unit);
                c.OverPlaysLike = PlaysLikeDistance(c.Over, c.Far.y - fromHeight, unit);
                c.ReachPlaysLikeText = DistanceText(*c.ReachPlaysLike, unit);
                c.OverPlaysLikeText = DistanceText(*c.OverPlaysLike, unit);
            }
            carries.push_back(std::move(c));
        }
    };
    if (shapes != nullptr) add(shapes->BunkerShapeRecords, false);
    if (view.CourseShapes) add(view.CourseShapes->WaterShapeRecords, true);
    // Bunkers were added before water, and a stable sort keeps that order for equal reaches.
    std::stable_sort(carries.begin(), carries.end(),
                     [](const auto& a, const auto& b) { return a.Reach < b.Reach; });
    return carries;
}

void UpdateCarries(HoleViewState& view, const Vector3& start, const GeoFrame& base,
                   bool playsLike) {
    // Cleared first, so that with the aids off or no hole scene nothing from an earlier call
    // remains.
    view.CarriesNow.reset();
    const HoleSceneInfo* scene = view.ShownHoleScene();
    if (ElevationAidsOn(view) && scene != nullptr) {
        const DistanceUnitType unit = DisplayUnit(view.Preferences.get());
        const Vector3 green = GetActiveGreenCenter(view, *scene, base);
        view.CarriesNow = CarriesAlong(view, start, green, base, unit, playsLike);
    }
    // Labels made while the aids were on hide when the preferences turn them off.
    platform::SceneObject* parent = view.CarryLabelParent.Get();
    // Counts the pooled labels taken in this call. Labels are handed out from the front of the
    // pool, and whatever lies past `used` at the end is spare.
    std::size_t used = 0;
    auto label = [&](const Vector3& at, const std::string& text, float distance,
                     const std::optional<float>& plays, const std::string& playsText) {
        if (used == view.CarryLabelRefs.size()) {
            platform::SceneObject* object = platform::Instantiate(view.DistanceTemplate, *parent);
            if (object == nullptr) return;
            // Also listed among the hole's items, as the other labels of the hole are. A failed
            // instantiation leaves both lists and `used` unchanged.
            view.HoleItemRefs.emplace_back(object);
            view.CarryLabelRefs.emplace_back(object);
        }
        SceneLabel* l = LabelOf(view.CarryLabelRefs[used++]);
        if (l == nullptr) return;
        l->Owner().GetTransform().SetPosition(at);
        l->SetText(plays ? PlaysLikeMark(text, distance, *plays, playsText) : text);
        // A reused label may have been hidden as a spare by an earlier call.
        l->Show();
    };
    // A bunker's own label that already says the reach (the same distance, its plays-like
    // perhaps a unit apart, measured to another point of the edge), standing by its near edge,
    // says it once: two plates of one distance side by side read as two hazards.
    auto toldAlready = [&](const Vector3& at, const std::string& distance) {
        constexpr float kBeside = 20.0f;
        for (const platform::ObjectRef& ref : view.BunkerLabelRefs) {
            const SceneLabel* b = LabelOf(ref);
            if (b == nullptr || !b->Shown()) continue;
            const std::string& words = b->Text();
            // PlaysLikeMark puts a space after the plain distance, so "150y" matches both "150y"
            // and "150y ▲155y".
            if (words != distance && words.rfind(distance + " ", 0) != 0) continue;
            const Vector3 d = b->Owner().GetTransform().Position() - at;
            if (std::hypot(d.x, d.z) < kBeside) return true;
        }
        return false;
    };
    if (parent != nullptr && view.CarriesNow) {
        for (const HoleViewState::Carry& c : *view.CarriesNow) {
            // Only the near edge of a bunker can be left out; its far edge and both edges of water
            // get labels regardless.
            if (c.Water || !toldAlready(c.Near, c.ReachText))
                label(c.Near, c.ReachText, c.Reach, c.ReachPlaysLike, c.ReachPlaysLikeText);
            label(c.Far, c.OverText, c.Over, c.OverPlaysLike, c.OverPlaysLikeText);
        }
    }
    // If six labels were in use and this call took two, the other four are hidden here. With no
    // parent or no carries `used` is 0 and the whole pool hides.
    for (std::size_t k = used; k < view.CarryLabelRefs.size(); ++k) {
        if (SceneLabel* l = LabelOf(view.CarryLabelRefs[k])) l->Hide();
    }
}

}  // namespace golfview::position
