#pragma once

#include "coursedata/CourseCard.h"
#include "coursedata/CourseShapeInfo.h"
#include "platform/engine/SceneObject.h"
#include "scene/CourseSceneInfo.h"
#include "viewstate/ViewPreferences.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview {

// What the hole view shows, and the scene objects it shows it with. The hole view's lifecycle
// (holeview/) owns it; the terrain reads (terrain/) and the labels and GPS step (position/) work
// on it, so none of them needs the controller above.
struct HoleViewState {
    // The shared preferences record, replaced by every entry operation.
    std::shared_ptr<ViewPreferences> Preferences;

    // Scene set-up.
    platform::ObjectRef HoleTerrain;
    platform::ObjectRef CourseTerrain;
    platform::ObjectRef TargetDistanceLabel;  // an object with a UiText
    platform::ObjectTemplate DistanceTemplate, FlagTemplate, PlayerPositionMarkerTemplate;

    // The course and the hole on show.
    int ShownHoleNumber = 1;
    std::shared_ptr<CourseShapeInfo> CourseShapes;
    std::shared_ptr<CourseSceneInfo> CourseScenes;
    // The course's scorecard, read in the golfer's view only; none when the folder has none.
    std::optional<CourseCard> Card;

    // The hole's props and labels, destroyed when another hole is built.
    std::vector<platform::ObjectRef> HoleItemRefs;
    std::vector<platform::ObjectRef> BunkerLabelRefs;
    platform::ObjectRef GreenFrontLabelRef, GreenBackLabelRef, GreenCenterLabelRef, FlagRef;
    // Kept over hole changes.
    platform::ObjectRef PlayerPositionMarkerRef;
    // Set in the golfer's view: frames the view again once the rig stands behind the player.
    std::function<void(const platform::Vector3& playerPos)> FrameForPlayer;
    // The player's position the labels were last measured from.
    std::optional<platform::Vector3> LastPlayerPos;
    // What the green's labels say, as numbers in the labels' unit (none without those labels).
    std::optional<float> FrontDistance, CenterDistance, BackDistance;
    // Plays-like distances beside the labels' (the preferences' ElevationAids also turns them on).
    bool ElevationAids = false;
    // What the labels play like while the aids are on; Reason says why there are none.
    struct PlaysLike {
        std::optional<float> Front, Center, Back;
        std::string FrontText, BackText, TargetText;
        std::vector<std::string> BunkerTexts;
        std::string Reason;
    };
    std::optional<PlaysLike> PlaysLikeNow;
    // A hazard the straight line from the player (or the tee) to the green's centre crosses:
    // the distances along it to its near edge and over its far edge, in the labels' unit, with
    // what each plays like (none when the aids' heights are unavailable).
    struct Carry {
        bool Water = false;
        platform::Vector3 Near{0.0f}, Far{0.0f};
        float Reach = 0.0f, Over = 0.0f;
        std::optional<float> ReachPlaysLike, OverPlaysLike;
        std::string ReachText, OverText, ReachPlaysLikeText, OverPlaysLikeText;
    };
    // The carries while the aids are on, nearest first; none computed with them off.
    std::optional<std::vector<Carry>> CarriesNow;
    // Set in the golfer's view: where the carries' labels go, a reach and a carry label each.
    platform::ObjectRef CarryLabelParent;
    std::vector<platform::ObjectRef> CarryLabelRefs;

    // The shape and scene records of the hole on show, or null when the course lacks it.
    const HoleShapeInfo* ShownHoleShapes() const {
        if (!CourseShapes) return nullptr;
        const auto it = CourseShapes->HoleItems.find(ShownHoleNumber);
        return it == CourseShapes->HoleItems.end() ? nullptr : &it->second;
    }
    const HoleSceneInfo* ShownHoleScene() const {
        if (!CourseScenes) return nullptr;
        const auto it = CourseScenes->HoleItems.find(ShownHoleNumber);
        return it == CourseScenes->HoleItems.end() ? nullptr : &it->second;
    }
};

}  // namespace golfview
