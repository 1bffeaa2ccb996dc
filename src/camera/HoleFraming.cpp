#include "camera/HoleFraming.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace golfview {

using platform::Vector3;

namespace {

struct Basis {
    Vector3 forward, right, up;
};

Basis CameraBasis(float pitch, const Vector3& direction) {
    const platform::Quaternion q =
        platform::QuaternionFromEuler({pitch, platform::YawOf(direction), 0.0f});
    return {q * Vector3(0, 0, 1), q * Vector3(1, 0, 0), q * Vector3(0, 1, 0)};
}

// The pose for one field of view: the camera stands at Anchor - a * forward + b * up, a as small
// as the safe rectangle allows (every depth grows by a, so the smallest a is the nearest view),
// b centring the points vertically in what room that leaves.
std::optional<CameraFraming> FitAt(const FramingGoal& goal, const Basis& basis, float fov) {
    const float w = static_cast<float>(goal.Width), h = static_cast<float>(goal.Height);
    const float aspect = w / h;
    const float t = std::tan(glm::radians(fov) * 0.5f);
    // The safe rectangle in normalised device coordinates, y up.
    const float nl = 2.0f * goal.Safe.Left / w - 1.0f, nr = 2.0f * goal.Safe.Right / w - 1.0f;
    const float nt = 1.0f - 2.0f * goal.Safe.Top / h, nb = 1.0f - 2.0f * goal.Safe.Bottom / h;
    if (!(nl < 0.0f && nr > 0.0f && nb < nt)) return std::nullopt;
    float a = -std::numeric_limits<float>::infinity();
    float upperMax = -std::numeric_limits<float>::infinity();
    float lowerMin = std::numeric_limits<float>::infinity();
    auto each = [&](auto&& f) {
        for (const Vector3& p : goal.Points) f(p - goal.Anchor);
        for (const Vector3& p : goal.Green) f(p - goal.Anchor);
    };
    each([&](const Vector3& q) {
        const float dF = glm::dot(q, basis.forward), dU = glm::dot(q, basis.up);
        const float dR = glm::dot(q, basis.right);
        a = std::max(a, 2.0f - dF);  // in front of the camera
        a = std::max(a, dR / (t * aspect * (dR > 0.0f ? nr : nl)) - dF);
        upperMax = std::max(upperMax, dU - nt * t * dF);
        lowerMin = std::min(lowerMin, dU - nb * t * dF);
    });
    a = std::max(a, (upperMax - lowerMin) / ((nt - nb) * t));
    if (!std::isfinite(a)) return std::nullopt;
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    each([&](const Vector3& q) {
        const float depth = glm::dot(q, basis.forward) + a, dU = glm::dot(q, basis.up);
        lo = std::max(lo, dU - nt * t * depth);
        hi = std::min(hi, dU - nb * t * depth);
    });
    const float b = 0.5f * (lo + hi);
    const Vector3 eye = -basis.forward * a + basis.up * b;  // from the anchor
    const Vector3 flat = glm::normalize(Vector3(goal.Direction.x, 0.0f, goal.Direction.z));
    CameraFraming framing;
    framing.Offset = {0.0f, eye.y, glm::dot(eye, flat)};
    framing.Pitch = goal.Pitch;
    framing.FieldOfView = fov;
    ScreenRect box{w, h, 0.0f, 0.0f};
    for (const Vector3& p : goal.Green) {
        const Vector3 v = p - goal.Anchor - eye;
        const float depth = glm::dot(v, basis.forward);
        const float x = (glm::dot(v, basis.right) / (depth * t * aspect) + 1.0f) * 0.5f * w;
        const float y = (1.0f - glm::dot(v, basis.up) / (depth * t)) * 0.5f * h;
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x),
               std::max(box.Bottom, y)};
    }
    framing.GreenBox = goal.Green.empty() ? ScreenRect{} : box;
    framing.NearestDepth = std::numeric_limits<float>::infinity();
    each([&](const Vector3& q) {
        const float depth = glm::dot(q - eye, basis.forward);
        framing.NearestDepth = std::min(framing.NearestDepth, depth);
        framing.FarthestDepth = std::max(framing.FarthestDepth, depth);
    });
    return framing;
}

// The widest field of view whose green reaches `GreenPixels` at this pitch, else the one with
// the largest green.
std::optional<CameraFraming> FrameAtPitch(const FramingGoal& goal, const Vector3& flat,
                                          float pitch) {
    FramingGoal at = goal;
    at.Pitch = pitch;
    const Basis basis = CameraBasis(pitch, flat);
    std::optional<CameraFraming> best;
    float bestScore = -1.0f;
    for (float fov = goal.MaxFieldOfView; fov >= goal.MinFieldOfView - 1e-3f; fov -= 0.5f) {
        const std::optional<CameraFraming> framing = FitAt(at, basis, fov);
        if (!framing) continue;
        if (goal.Green.empty()) return framing;
        const ScreenRect& g = framing->GreenBox;
        const float score = std::min((g.Right - g.Left) / goal.GreenPixels.x,
                                     (g.Bottom - g.Top) / goal.GreenPixels.y);
        if (score >= 1.0f) return framing;
        if (score > bestScore) {
            bestScore = score;
            best = framing;
        }
    }
    return best;
}

bool GreenIsReadable(const FramingGoal& goal, const CameraFraming& framing) {
    const ScreenRect& g = framing.GreenBox;
    return g.Right - g.Left >= goal.MinGreenPixels.x && g.Bottom - g.Top >= goal.MinGreenPixels.y;
}

}  // namespace

std::optional<CameraFraming> FrameView(const FramingGoal& goal) {
    const Vector3 flat{goal.Direction.x, 0.0f, goal.Direction.z};
    if (goal.Points.empty() || !(glm::length(flat) > 1e-5f) || goal.Width <= 0 ||
        goal.Height <= 0 || !(goal.MinFieldOfView > 0.0f) ||
        !(goal.MaxFieldOfView >= goal.MinFieldOfView)) {
        return std::nullopt;
    }
    const std::optional<CameraFraming> framing = FrameAtPitch(goal, flat, goal.Pitch);
    if (!framing || goal.Green.empty() || GreenIsReadable(goal, *framing)) return framing;
    // On a long hole on a wide screen the hole's length fills the height: looking down less
    // shortens it on the screen more than it flattens the green.
    for (float pitch = goal.Pitch - 2.0f; pitch >= goal.MinPitch - 1e-3f; pitch -= 2.0f) {
        const std::optional<CameraFraming> lower = FrameAtPitch(goal, flat, pitch);
        if (lower && GreenIsReadable(goal, *lower)) return lower;
    }
    return framing;
}

ScreenRect FreeScreenArea(platform::Engine& engine, int width, int height, float margin) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The overlay's texts are one 24-pixel line in an 8-pixel padding; the estimate stands for
    // the drawn box, which exists only once a frame has been drawn.
    constexpr float kLine = 24.0f, kPadding = 8.0f, kGap = 6.0f;
    ScreenRect free{margin * w, margin * h, (1.0f - margin) * w, (1.0f - margin) * h};
    for (platform::Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            std::vector<platform::UiText*> texts;
            root->GetComponentsInChildren(texts);
            for (const platform::UiText* text : texts) {
                if (!text->Enabled() || !text->Owner().ActiveInHierarchy()) continue;
                const float half = 0.5f * kLine * text->Scale + kPadding;
                const float y = text->Anchor.y * h;
                if (text->Anchor.y < 0.5f) {
                    free.Top = std::max(free.Top, y + half + kGap);
                } else {
                    free.Bottom = std::min(free.Bottom, y - half - kGap);
                }
            }
            std::vector<platform::UiButton*> buttons;
            root->GetComponentsInChildren(buttons);
            for (const platform::UiButton* button : buttons) {
                if (!button->Enabled() || !button->Owner().ActiveInHierarchy()) continue;
                if (!(button->DrawnMax.y > button->DrawnMin.y)) continue;
                if (0.5f * (button->DrawnMin.y + button->DrawnMax.y) < 0.5f * h) {
                    free.Top = std::max(free.Top, button->DrawnMax.y + kGap);
                } else {
                    free.Bottom = std::min(free.Bottom, button->DrawnMin.y - kGap);
                }
            }
        }
    }
    return free;
}

}  // namespace golfview
