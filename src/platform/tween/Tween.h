#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace golfview::platform {

class Engine;
class SceneObject;

// Moves along a path at constant speed, the way a path tween with these named arguments does:
// "name", "path", "easeType" linear, "speed", "orienttopath", "lookahead", "looktime",
// "oncomplete", "axis" "y".
struct PathMove {
    std::string Name;
    std::vector<Vector3> Path;
    float Speed = 10.0f;        // metres per second along the curve
    bool OrientToPath = false;  // turn to look along the path ahead
    float LookAhead = 0.05f;    // how far ahead to look, as a fraction of the path
    float LookTime = 0.0f;      // seconds the turn takes to catch up; 0 turns at once
    bool AxisY = false;         // turn about the vertical axis only
    std::function<void()> OnComplete;
};

// The tweens running on one object; added to it by the functions below.
class Tweens : public Component {
public:
    struct Running;
    Tweens();
    ~Tweens() override;
    // The tweens running now, added and cleared by the functions below.
    std::vector<std::unique_ptr<Running>> Active;

protected:
    void Update() override;
};

// Starts a move along a Catmull-Rom curve through the path's points, by arc length. A path of
// one point (or none) completes at once.
void MoveAlongPath(SceneObject& target, PathMove move);
// Turns to the given Euler angles over `seconds`, every axis the shortest way round.
void RotateTo(SceneObject& target, const Vector3& eulerDegrees, float seconds,
              std::function<void()> onComplete = {});
// Stops every tween of the object; no completion is called.
void StopAllTweens(SceneObject& target);
bool IsTweening(const SceneObject& target);
// Stops every tween of every object of the engine's loaded scenes.
void StopEveryTween(Engine& engine);

// The point at arc length `distance` along the Catmull-Rom curve through `points` (the ends
// extended as a path tween extends them); exposed for tests.
class CatmullRomPath {
public:
    explicit CatmullRomPath(const std::vector<Vector3>& points);
    float Length() const { return _lengths.empty() ? 0.0f : _lengths.back(); }
    Vector3 At(float distance) const;

private:
    Vector3 Interpolate(float t) const;
    std::vector<Vector3> _control;
    std::vector<float> _samplesT;
    std::vector<float> _lengths;
};

}  // namespace golfview::platform
