/*
 * Animates scene objects along smooth curves at a steady speed and turns them to target angles.
 * MoveAlongPath and RotateTo add an entry to the target's Tweens component, creating it on first
 * use; its Update then advances the entries by the frame time, writes the transform and drops
 * those that end. Entries run in the order they were added, so of two moves on one object the
 * later sets the final position.
 */
#include "platform/tween/Tween.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace golfview::platform {

CatmullRomPath::CatmullRomPath(const std::vector<Vector3>& points) {
    if (points.empty()) return;
    if (points.size() == 1) {
        _control = {points[0], points[0], points[0], points[0]};
    } else {
        // Each end section needs a neighbour beyond it, so the end points are mirrored outwards:
        // points at x = 0 and 10 get controls at -10 and 20. Thus n points give n - 1 sections.
        _control.push_back(points[0] + (points[0] - points[1]));
        _control.insert(_control.end(), points.begin(), points.end());
        const std::size_t n = points.size();
        _control.push_back(points[n - 1] + (points[n - 1] - points[n - 2]));
    }
    // Arc length by dense sampling: 32 samples per section.
    const std::size_t sections = _control.size() - 3;
    const std::size_t samples = std::max<std::size_t>(1, sections * 32);
    Vector3 previous = Interpolate(0.0f);
    _samplesT.push_back(0.0f);
    _lengths.push_back(0.0f);
    for (std::size_t i = 1; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const Vector3 p = Interpolate(t);
        _samplesT.push_back(t);
        _lengths.push_back(_lengths.back() + glm::distance(previous, p));
        previous = p;
    }
}

// Picks the section holding t and blends its four controls, giving b at u = 0 and c at u = 1. With
// two sections, t = 0.75 scales to 1.5: section 1 at u = 0.5. Without the cap, t = 1 would read
// past the last control.
Vector3 CatmullRomPath::Interpolate(float t) const {
    const int sections = static_cast<int>(_control.size()) - 3;
    const int current =
        std::min(static_cast<int>(std::floor(t * static_cast<float>(sections))), sections - 1);
    const float u = t * static_cast<float>(sections) - static_cast<float>(current);
    const Vector3& a = _control[static_cast<std::size_t>(current)];
    const Vector3& b = _control[static_cast<std::size_t>(current + 1)];
    const Vector3& c = _control[static_cast<std::size_t>(current + 2)];
    const Vector3& d = _control[static_cast<std::size_t>(current + 3)];
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) +
                   (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-a + c) * u + 2.0f * b);
}

Vector3 CatmullRomPath::At(float distance) const {
    if (_control.empty()) return Vector3(0.0f);
    const float s = std::clamp(distance, 0.0f, Length());
    // Equal steps of t do not cover equal lengths, so the table is searched for the first sample
    // at or beyond s and t is interpolated from the one before. With lengths 0, 2, 6 and s = 3, i
    // is 2 and f is 0.25.
    const auto it = std::lower_bound(_lengths.begin(), _lengths.end(), s);
    if (it == _lengths.begin()) return Interpolate(0.0f);
    const std::size_t i = static_cast<std::size_t>(it - _lengths.begin());
    const float span = _lengths[i] - _lengths[i - 1];
    const float f = span > 0.0f ? (s - _lengths[i - 1]) / span : 0.0f;
    return Interpolate(_samplesT[i - 1] + (_samplesT[i] - _samplesT[i - 1]) * f);
}

struct Tweens::Running {
    enum Kind { Path, Turn } kind;
    std::string name;
    std::function<void()> onComplete;
    float elapsed = 0.0f;
    // Path moves.
    std::unique_ptr<CatmullRomPath> path;
    PathMove move{};
    // Turns.
    Vector3 from{0.0f}, delta{0.0f};
    float seconds = 0.0f;
};

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

namespace {

Tweens& TweensOf(SceneObject& target) {
    if (auto* tweens = target.GetComponent<Tweens>()) return *tweens;
    return target.AddComponent<Tweens>();
}

float ShortestDelta(float from, float to) {
    // Brings the difference into -180 to 180 degrees: from 350 to 10 gives -340, then 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

void Tweens::Update() {
    const float dt = static_cast<float>(GetEngine().DeltaTime());
    Transform& transform = Owner().GetTransform();
    std::vector<std::function<void()>> finished;
    for (auto it = Active.begin(); it != Active.end();) {
        Running& r = **it;
        r.elapsed += dt;
        bool done = false;
        if (r.kind == Running::Path) {
            const float length = r.path->Length();
            // A speed of zero or less jumps to the end, so the move finishes in its first update.
            const float s = r.move.Speed > 0.0f ? r.move.Speed * r.elapsed : length;
            transform.SetPosition(r.path->At(s));
            if (r.move.OrientToPath && length > 0.0f) {
                // Measured from the position just set. At clamps to the end of the curve, so this
                // vector shrinks to nothing there and the length test below keeps the last
                // rotation.
                Vector3 ahead = r.path->At(s + r.move.LookAhead * length) - transform.Position();
                if (r.move.AxisY) ahead.y = 0.0f;
                if (glm::length(ahead) > 1e-5f) {
                    Quaternion goal = LookRotation(ahead);
                    if (r.move.AxisY) {
                        // Keep the object's own pitch and roll; only the yaw follows the path.
                        const Vector3 euler = transform.EulerAngles();
                        goal = QuaternionFromEuler({euler.x, EulerFromQuaternion(goal).y, euler.z});
                    }
                    // A share of the angle still left, not of the whole turn: a 0.02 s frame with
                    // LookTime 0.5 closes 4 percent of it.
                    const float f = r.move.LookTime > 0.0f
                                        ? std::clamp(dt / r.move.LookTime, 0.0f, 1.0f)
                                        : 1.0f;
                    transform.SetRotation(glm::slerp(transform.Rotation(), goal, f));
                }
            }
            done = s >= length;
        } else {
            const float f = r.seconds > 0.0f ? std::clamp(r.elapsed / r.seconds, 0.0f, 1.0f) : 1.0f;
            transform.SetEulerAngles(r.from + r.delta * f);
            done = f >= 1.0f;
        }
        if (done) {
            // Copied out because the erase below destroys the entry that owns the callback.
            if (r.onComplete) finished.push_back(r.onComplete);
            it = Active.erase(it);
        } else {
            ++it;
        }
    }
    // Completion calls may start or stop tweens; they run after the list is settled.
    for (const auto& call : finished) call();
}

void MoveAlongPath(SceneObject& target, PathMove move) {
    Tweens& tweens = TweensOf(target);
    auto running = std::make_unique<Tweens::Running>();
    running->kind = Tweens::Running::Path;
    running->name = move.Name;
    running->onComplete = move.OnComplete;
    running->path = std::make_unique<CatmullRomPath>(move.Path);
    running->move = std::move(move);
    if (!running->move.Path.empty()) target.GetTransform().SetPosition(running->move.Path.front());
    tweens.Active.push_back(std::move(running));
}

void RotateTo(SceneObject& target, const Vector3& eulerDegrees, float seconds,
              std::function<void()> onComplete) {
    Tweens& tweens = TweensOf(target);
    auto running = std::make_unique<Tweens::Running>();
    running->kind = Tweens::Running::Turn;
    running->onComplete = std::move(onComplete);
    // The start is read once and Update adds a share of delta to it, so angles may pass 360: 350
    // with delta 20 ends at 370, the same heading as 10.
    running->from = target.GetTransform().EulerAngles();
    running->delta = {ShortestDelta(running->from.x, eulerDegrees.x),
                      ShortestDelta(running->from.y, eulerDegrees.y),
                      ShortestDelta(running->from.z, eulerDegrees.z)};
    running->seconds = seconds;
    tweens.Active.push_back(std::move(running));
}

void StopAllTweens(SceneObject& target) {
    if (auto* tweens = target.GetComponent<Tweens>()) tweens->Active.clear();
}

void StopEveryTween(Engine& engine) {
    for (Scene* scene : engine.LoadedScenes()) {
        std::vector<Tweens*> all;
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(all);
        for (Tweens* tweens : all) tweens->Active.clear();
    }
}

bool IsTweening(const SceneObject& target) {
    // Finished entries leave the list before their callbacks run, so a callback asking here does
    // not count the tween that just ended.
    const auto* tweens = target.GetComponent<Tweens>();
    return tweens != nullptr && !tweens->Active.empty();
}

}  // namespace golfview::platform
