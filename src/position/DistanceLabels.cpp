/*
 * Measures from the player to the green and the bunkers, and writes the results on labels standing
 * in the scene and on the target text. The Place functions create the labels and keep references
 * to them in the view; UpdateSceneLabelDistance later reads the positions back from those labels,
 * so moving a label changes what is measured. With the elevation aids on, the height difference
 * over the hole's terrain is added to give a second, plays-like number, which Carries.cpp uses as
 * well. Pin, unit and aids come from the view's preferences, with fallbacks when there are none.
 */
#include "position/DistanceLabels.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "platform/ui/Ui.h"
#include "position/Carries.h"
#include "position/SceneLabel.h"
#include "terrain/TerrainReads.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace golfview::position {

using platform::Vector3;

namespace {

bool PinPresent(const ViewPreferences* prefs) {
    return prefs != nullptr && (prefs->PinLongitude > 0.0 || prefs->PinLatitude > 0.0);
}

// Puts the label on the ground at `at`, ignoring its y. The object joins HoleItemRefs even when it
// turns out to have no SceneLabel, in which case the result is null as it is for a failed
// instantiation.
SceneLabel* MakeLabel(HoleViewState& view, platform::SceneObject& parent, const Vector3& at) {
    platform::SceneObject* object = platform::Instantiate(view.DistanceTemplate, parent);
    if (object == nullptr) return nullptr;
    object->GetTransform().SetPosition(
        {at.x, terrain::GetTerrainHeight(at, view.HoleTerrain), at.z});
    view.HoleItemRefs.emplace_back(object);
    return object->GetComponent<SceneLabel>();
}

// Why the hole's ground gives no plays-like distances from `from`, or empty when it does.
std::string PlaysLikeUnavailable(const HoleViewState& view, const Vector3& from) {
    const platform::Terrain* hole = terrain::TerrainOf(view.HoleTerrain);
    if (hole == nullptr || !hole->Data) return "no hole ground";
    const std::vector<float>& heights = hole->Data->Heights();
    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    // The empty test comes first because lo and hi then point at the end and must not be read.
    // Ground where all heights are equal counts as having no data, since each rise would come out
    // as zero.
    if (heights.empty() || *lo == *hi || hole->Data->Size.y <= 0.0f) return "no elevation data";
    if (!terrain::IsOverTerrain(view.HoleTerrain, from, 0.0f)) return "player off the hole ground";
    return {};
}

}  // namespace

// Either switch is enough: turning off the preference does not end aids that the view itself has
// on.
bool ElevationAidsOn(const HoleViewState& view) {
    return view.ElevationAids || (view.Preferences && view.Preferences->ElevationAids);
}

// One unit of rise adds one unit of distance: 150 m with a 10 m climb plays 160 m, with a 10 m
// drop 140 m. Heights are in metres, so for yards the rise is converted before the sum.
float PlaysLikeDistance(float distance, float riseMetres, DistanceUnitType unit) {
    const float rise = unit == DistanceUnitType::Yard
                           ? riseMetres * static_cast<float>(ProjectionHelper::MeterToYards)
                           : riseMetres;
    // A drop greater than the distance itself gives 0 and not a negative number.
    return std::max(0.0f, distance + rise);
}

// 150 playing 161 yards becomes "150y ▲161y", and a shorter one gets the downward triangle. The
// texts are compared, not the numbers, so 150.2 and 150.4 both read "150y" and no mark is added.
std::string PlaysLikeMark(const std::string& shown, float distance, float playsLike,
                          const std::string& playsLikeText) {
    if (shown.empty() || playsLikeText.empty() || playsLikeText == shown) return shown;
    return shown + (playsLike > distance ? " \u25B2" : " \u25BC") + playsLikeText;
}

// The caller supplies the flat `distance` already in `unit`; only the rise between the two points
// is worked out here. Empty when the aids are off or the ground under `from` cannot give heights.
std::optional<float> PlaysLikeAt(const HoleViewState& view, const Vector3& from, const Vector3& to,
                                 float distance, DistanceUnitType unit) {
    if (!ElevationAidsOn(view) || !PlaysLikeUnavailable(view, from).empty()) return std::nullopt;
    const float rise = terrain::GetTerrainHeight(to, view.HoleTerrain) -
                       terrain::GetTerrainHeight(from, view.HoleTerrain);
    return PlaysLikeDistance(distance, rise, unit);
}

// Yards are the default: missing preferences and any value other than Meter both end there.
DistanceUnitType DisplayUnit(const ViewPreferences* prefs) {
    return prefs != nullptr && prefs->DistanceUnit == DistanceUnitType::Meter
               ? DistanceUnitType::Meter
               : DistanceUnitType::Yard;
}

std::string DistanceText(float distance, DistanceUnitType unit) {
    // A distance from damaged coordinates shows no number rather than a wrapped one.
    if (!std::isfinite(distance) || std::fabs(distance) > 1e9f) return "";
    // In the default rounding mode nearbyint takes halves to the even number, so 150.5 reads
    // "150y" and 151.5 reads "152y".
    return fmt::format("{0}{1}", static_cast<long long>(std::nearbyint(distance)),
                       unit == DistanceUnitType::Meter ? "m" : "y");
}

// Takes the distance in `unit`, not in feet, and converts before rounding: 8.5 yards reads "26ft",
// where rounding first would have lost the half yard.
std::string FeetText(float distance, DistanceUnitType unit) {
    if (!std::isfinite(distance) || std::fabs(distance) > 1e8f) return "";
    const float factor = unit == DistanceUnitType::Yard
                             ? static_cast<float>(ProjectionHelper::YardToFeet)
                             : static_cast<float>(ProjectionHelper::MeterToFeet);
    return fmt::format("{0}ft", static_cast<long long>(std::nearbyint(distance * factor)));
}

SceneLabel* LabelOf(const platform::ObjectRef& ref) {
    platform::SceneObject* object = ref.Get();
    return object ? object->GetComponent<SceneLabel>() : nullptr;
}

// A pin in the preferences takes precedence over the hole's own green centre, and the first centre
// is used when there are several. The result lies on the plane y = 0, so callers look up the
// terrain height themselves. With neither pin nor centre it is the scene's origin.
Vector3 GetActiveGreenCenter(const HoleViewState& view, const HoleSceneInfo& holeSceneData,
                             const GeoFrame& referencePoint) {
    const ViewPreferences* prefs = view.Preferences.get();
    if (PinPresent(prefs)) {
        // The conversion takes an offset from the reference point, hence the subtraction. Its
        // second coordinate becomes z.
        const platform::Vector2 en =
            ProjectionHelper::ConvertTo(prefs->PinLongitude - referencePoint.x,
                                        prefs->PinLatitude - referencePoint.y, referencePoint);
        return {en.x, 0.0f, en.y};
    }
    if (!holeSceneData.GreenCenterPoints.empty()) return holeSceneData.GreenCenterPoints.front();
    return Vector3(0.0f);
}

// Picks the second green only when the pin lies inside its first part; otherwise the first green
// stands, even if the pin is outside that too. The records keep ownership, so the pointer must not
// outlive them.
const ShapeFileRecord* GetActiveGreenRecord(const HoleViewState& view,
                                            const HoleShapeInfo& holeShapeData) {
    if (!holeShapeData.GreenShapeRecords || holeShapeData.GreenShapeRecords->empty())
        return nullptr;
    const RecordList& greens = *holeShapeData.GreenShapeRecords;
    const ViewPreferences* prefs = view.Preferences.get();
    if (PinPresent(prefs) && greens.size() >= 2) {
        const ShapeFileRecord& second = *greens[1];
        if (!second.Parts.empty() && !second.Parts.front().Points.empty() &&
            IsPointInsideShape(second.Parts.front().Points,
                               {prefs->PinLongitude, prefs->PinLatitude, 0.0})) {
            return &second;
        }
    }
    return greens.front().get();
}

// Front and back are optional, while the centre label and the flag are attempted in any case. No
// text is set here: that is left to UpdateSceneLabelDistance.
void PlaceSceneDistanceLabels(HoleViewState& view, platform::SceneObject& parent,
                              const HoleSceneInfo& holeSceneData,
                              const std::optional<Vector3>& greenFront,
                              const std::optional<Vector3>& greenBack,
                              const GeoFrame& referencePoint) {
    if (greenFront) {
        if (SceneLabel* label = MakeLabel(view, parent, *greenFront))
            view.GreenFrontLabelRef = &label->Owner();
    }
    if (greenBack) {
        if (SceneLabel* label = MakeLabel(view, parent, *greenBack))
            view.GreenBackLabelRef = &label->Owner();
    }
    const Vector3 c = GetActiveGreenCenter(view, holeSceneData, referencePoint);
    const float h = terrain::GetTerrainHeight(c, view.HoleTerrain);
    if (SceneLabel* label = MakeLabel(view, parent, c)) {
        view.GreenCenterLabelRef = &label->Owner();
        // The centre label serves as a position to measure to. Its distance is shown in the target
        // text, so the label itself stays hidden beside the flag.
        label->Hide();
    }
    if (platform::SceneObject* flag = platform::Instantiate(view.FlagTemplate, parent)) {
        flag->GetTransform().SetPosition({c.x, h, c.z});
        flag->GetTransform().SetLocalScale(Vector3(1.0f));
        view.HoleItemRefs.emplace_back(flag);
        view.FlagRef = flag;
    }
}

// Goes through the bunkers of all holes, not just the shown one, because a neighbour's bunker may
// lie on this hole's ground.
void PlaceBunkerDistanceLabels(HoleViewState& view, platform::SceneObject& parent,
                               const CourseSceneInfo& courseSceneData) {
    const platform::Terrain* hole = terrain::TerrainOf(view.HoleTerrain);
    if (hole == nullptr) return;
    const Vector3 corner = hole->Owner().GetTransform().Position();
    const Vector3 size = hole->Data->Size;
    for (const auto& [n, holeScene] : courseSceneData.HoleItems) {
        if (!holeScene.BunkerFrontPoints) continue;
        for (const Vector3& p : *holeScene.BunkerFrontPoints) {
            // The terrain's position is its lowest x and z corner. With a corner at x = 100 and a
            // size of 300, points from 100 to 400 are kept, both ends included.
            if (corner.x <= p.x && p.x <= corner.x + size.x && corner.z <= p.z &&
                p.z <= corner.z + size.z) {
                if (SceneLabel* label = MakeLabel(view, parent, p))
                    view.BunkerLabelRefs.emplace_back(&label->Owner());
            }
        }
    }
}

// Moves the flag and labels that still exist and sets them on the ground, whatever y was passed.
// The texts keep their old distances until UpdateSceneLabelDistance runs again.
void UpdateGreenLabelsPosition(HoleViewState& view, const Vector3& greenCenterPos,
                               const Vector3& greenFrontPos, const Vector3& greenBackPos) {
    const float h = terrain::GetTerrainHeight(greenCenterPos, view.HoleTerrain);
    for (const platform::ObjectRef* ref : {&view.FlagRef, &view.GreenCenterLabelRef}) {
        if (platform::SceneObject* o = ref->Get())
            o->GetTransform().SetPosition({greenCenterPos.x, h, greenCenterPos.z});
    }
    if (platform::SceneObject* o = view.GreenFrontLabelRef.Get()) {
        o->GetTransform().SetPosition({greenFrontPos.x,
                                       terrain::GetTerrainHeight(greenFrontPos, view.HoleTerrain),
                                       greenFrontPos.z});
    }
    if (platform::SceneObject* o = view.GreenBackLabelRef.Get()) {
        o->GetTransform().SetPosition({greenBackPos.x,
                                       terrain::GetTerrainHeight(greenBackPos, view.HoleTerrain),
                                       greenBackPos.z});
    }
}

void SetTargetText(HoleViewState& view, const std::string& text) {
    if (platform::SceneObject* o = view.TargetDistanceLabel.Get()) {
        if (auto* ui = o->GetComponent<platform::UiText>()) ui->Text = text;
    }
}

// Rewrites the label texts and the view's distances for a player at `startPos`. Results of the
// last call are cleared first, so a label that has gone leaves an empty value and not an old one.
void UpdateSceneLabelDistance(HoleViewState& view, const Vector3& startPos,
                              const GeoFrame& basePoint) {
    const DistanceUnitType unit = DisplayUnit(view.Preferences.get());
    auto distance = [&](const SceneLabel& label) {
        return ProjectionHelper::DistanceBetweenPoints(label.Owner().GetTransform().Position(),
                                                       startPos, basePoint, unit);
    };
    SceneLabel* front = LabelOf(view.GreenFrontLabelRef);
    SceneLabel* back = LabelOf(view.GreenBackLabelRef);
    SceneLabel* center = LabelOf(view.GreenCenterLabelRef);
    const bool aids = ElevationAidsOn(view);
    view.PlaysLikeNow.reset();
    HoleViewState::PlaysLike plays;
    float fromHeight = 0.0f;
    if (aids) {
        plays.Reason = PlaysLikeUnavailable(view, startPos);
        fromHeight = terrain::GetTerrainHeight(startPos, view.HoleTerrain);
    }
    // The aids can be on while the ground gives no numbers; then the labels show plain distances
    // and the reason is passed on.
    const bool measure = aids && plays.Reason.empty();
    // The label's text with what it plays like beside it; `feet` for the labels near the green.
    auto aided = [&](const SceneLabel& label, float d, bool feet, std::string* playsText,
                     std::optional<float>* playsNumber) {
        const std::string shown = feet ? FeetText(d, unit) : DistanceText(d, unit);
        // Returning here leaves the output arguments untouched, so the plays-like fields stay
        // empty when nothing is measured.
        if (!measure) return shown;
        const float rise =
            terrain::GetTerrainHeight(label.Owner().GetTransform().Position(), view.HoleTerrain) -
            fromHeight;
        const float p = PlaysLikeDistance(d, rise, unit);
        const std::string text = feet ? FeetText(p, unit) : DistanceText(p, unit);
        if (playsText) *playsText = text;
        if (playsNumber) *playsNumber = p;
        return PlaysLikeMark(shown, d, p, text);
    };
    view.FrontDistance.reset();
    view.CenterDistance.reset();
    view.BackDistance.reset();
    // Front and back are needed together. If either is missing, the three distances stay empty and
    // the target text is not changed.
    if (front != nullptr && back != nullptr) {
        const float dF = distance(*front);
        const float dB = distance(*back);
        // Without a centre label the back of the green stands in, here and for the height used in
        // the target text below.
        const float dC = center != nullptr ? distance(*center) : dB;
        view.FrontDistance = dF;
        view.CenterDistance = dC;
        view.BackDistance = dB;
        // The limit is in the display unit, so it is 30 yards or 30 metres. It looks at the front
        // alone: with the front at 25 yards and the back at 40, the back label reads "120ft".
        const bool feet = dF <= 30.0f;
        if (feet) {
            // Close to the green the front label is hidden and its text and plays-like fields are
            // not set, though FrontDistance still is. It is shown again once the player is farther
            // away.
            front->Hide();
        } else {
            front->Show();
            front->SetText(aided(*front, dF, false, &plays.FrontText, &plays.Front));
        }
        back->SetText(aided(*back, dB, feet, &plays.BackText, &plays.Back));
        SetTargetText(view, aided(center != nullptr ? *center : *back, dC, feet, &plays.TargetText,
                                  &plays.Center));
    }
    for (const platform::ObjectRef& ref : view.BunkerLabelRefs) {
        if (SceneLabel* label = LabelOf(ref)) {
            std::string text;
            label->SetText(aided(*label, distance(*label), false, &text, nullptr));
            // References whose label has gone are skipped, so an index into BunkerTexts need not
            // match one into BunkerLabelRefs.
            if (measure) plays.BunkerTexts.push_back(text);
        }
    }
    // Set even when nothing could be measured, so that the reader finds the reason. An empty
    // PlaysLikeNow therefore means that the aids are off.
    if (aids) view.PlaysLikeNow = std::move(plays);
    // Must follow the bunker loop: the carries compare their distance with the bunker labels'
    // texts, and would otherwise compare with those of the previous position.
    UpdateCarries(view, startPos, basePoint, measure);
}

// Prefers the score card's length and measures the hole only when the card has none.
std::optional<float> HoleLength(const HoleViewState& view) {
    const HoleSceneInfo* scene = view.ShownHoleScene();
    if (scene == nullptr || !view.CourseShapes) return std::nullopt;
    const DistanceUnitType unit = DisplayUnit(view.Preferences.get());
    const auto toYards = static_cast<float>(ProjectionHelper::MeterToYards);
    if (const HoleCard* card = view.Card ? view.Card->Hole(view.ShownHoleNumber) : nullptr) {
        // The card's figure in the display unit is taken first, and the other one is converted
        // only if that is missing: 400 metres on the card gives about 437 yards.
        if (unit == DistanceUnitType::Yard) {
            if (card->LengthYards) return *card->LengthYards;
            if (card->LengthMetres) return *card->LengthMetres * toYards;
        } else {
            if (card->LengthMetres) return *card->LengthMetres;
            if (card->LengthYards) return *card->LengthYards / toYards;
        }
    }
    const GeoFrame& base = view.CourseShapes->BasePoint;
    float length = 0.0f;
    Vector3 from = scene->TeeCenterPoint;
    // Adds one leg and moves the starting point on, so the calls must follow the order of play
    // from the tee.
    auto walk = [&](const Vector3& to) {
        length += ProjectionHelper::DistanceBetweenPoints(from, to, base, unit);
        from = to;
    };
    if (scene->FairwayPathPoints) {
        for (const Vector3& p : *scene->FairwayPathPoints) walk(p);
    }
    // The last leg ends at the pin if there is one. Without fairway points it is also the first,
    // and the length is the direct distance from tee to green.
    walk(GetActiveGreenCenter(view, *scene, base));
    return length;
}

// Measured from the tee, not from the player, and directly instead of along the fairway.
std::optional<float> DistanceToPosition(const HoleViewState& view, const Vector3& pos) {
    const HoleSceneInfo* scene = view.ShownHoleScene();
    if (scene == nullptr || !view.CourseShapes) return std::nullopt;
    return ProjectionHelper::DistanceBetweenPoints(pos, scene->TeeCenterPoint,
                                                   view.CourseShapes->BasePoint,
                                                   DisplayUnit(view.Preferences.get()));
}

std::optional<std::pair<double, double>> GetPositionLonLat(const HoleViewState& view,
                                                           const Vector3& pos) {
    // Scene positions are relative to the course's base point, so without the course shapes there
    // is nothing to convert back from.
    if (!view.CourseShapes) return std::nullopt;
    return ProjectionHelper::ConvertBack(pos, view.CourseShapes->BasePoint);
}

}  // namespace golfview::position
