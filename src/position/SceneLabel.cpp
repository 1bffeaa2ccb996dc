/*
 * Builds distance labels as small object trees, fits their plates to the text, turns them to the
 * camera and keeps them apart on screen. LabelTemplate creates the tree and fills in the
 * references the other methods work through; plate and text have no mesh until SetText makes one.
 * SetText also records the plate size, which LabelSpacing projects to pixels to find overlaps.
 * LabelSpacing then answers an overlap through SetLift, which moves the facing part and leaves the
 * label's root on its point.
 */
#include "position/SceneLabel.h"

#include "camera/FacingMarkers.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace golfview {

using platform::Mesh;
using platform::Vector3;

namespace {

constexpr float kTextHeight = 3.0f;
constexpr float kStandHeight = 4.0f;

Mesh RoundedPlate(float width, float height, float radius) {
    Mesh mesh;
    mesh.Positions.push_back({0.0f, 0.0f, 0.01f});
    mesh.TexCoords.push_back({0.5f, 0.5f});
    // The corner arcs are centred one radius inside the edges, so both sides must be at least two
    // radii long. The smallest plate SetText asks for is 5.7 by 5.4 with radius 1.35, which gives
    // hx 1.5 and hy 1.35.
    const float hx = width * 0.5f - radius;
    const float hy = height * 0.5f - radius;
    const Vector3 corners[4] = {{hx, hy, 0}, {-hx, hy, 0}, {-hx, -hy, 0}, {hx, -hy, 0}};
    constexpr int kSteps = 6;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= kSteps; ++i) {
            // Each corner sweeps its own quarter turn, in the same order as `corners`: c = 1, i =
            // 3 gives 1.5 quarter turns, or 135 degrees, the middle of the upper left arc.
            const float a = (static_cast<float>(c) + static_cast<float>(i) / kSteps) *
                            std::numbers::pi_v<float> * 0.5f;
            mesh.Positions.push_back(corners[c] +
                                     Vector3(radius * std::cos(a), radius * std::sin(a), 0.01f));
            mesh.TexCoords.push_back({0.5f, 0.5f});
        }
    }
    const auto ring = static_cast<std::uint32_t>(mesh.Positions.size() - 1);
    // A fan around vertex 0. The four arcs of 7 points make a ring of 28, and for i = 28 the
    // modulo wraps to vertex 1 and closes the plate.
    for (std::uint32_t i = 1; i <= ring; ++i)
        mesh.Triangles.insert(mesh.Triangles.end(), {0u, i, i % ring + 1});
    return mesh;
}

}  // namespace

void SceneLabel::LateUpdate() {
    platform::SceneObject* facing = CameraFacingTransform.Get();
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (facing == nullptr || camera == nullptr) return;
    platform::Transform& t = facing->GetTransform();
    t.SetRotation(UprightFacingRotation(t.Position(), camera->Owner().GetTransform().Position()));
}

// The lift is absolute, not added to the last one: 2 puts the facing part at height 6, and 0
// returns it to its stand.
void SceneLabel::SetLift(float metres) {
    if (platform::SceneObject* facing = CameraFacingTransform.Get())
        facing->GetTransform().SetLocalPosition({0.0f, kStandHeight + metres, 0.0f});
}

void LabelSpacing::LateUpdate() {
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (camera == nullptr || camera->Orthographic) return;
    const platform::Transform& eye = camera->Owner().GetTransform();
    const Vector3 from = eye.Position();
    const Vector3 forward = eye.Forward();
    const Vector3 right = eye.Right();
    const Vector3 up = eye.Up();
    const float tangent = std::tan(glm::radians(camera->FieldOfView) * 0.5f);
    const int screen = GetEngine().GetInput().ScreenHeight();
    if (!(tangent > 0.0f) || screen <= 0) return;
    // Pixels a metre covers one metre away.
    const float focal = static_cast<float>(screen) / (2.0f * tangent);

    struct Placed {
        SceneLabel* label;
        float depth, x, y, halfWidth, halfHeight;  // screen pixels from the centre, y up
    };
    std::vector<Placed> labels;
    for (platform::Scene* scene : GetEngine().LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            std::vector<SceneLabel*> found;
            root->GetComponentsInChildren(found);
            for (SceneLabel* label : found) {
                // Hidden labels take no room on screen, and their lift is left as it was.
                if (!label->Owner().ActiveInHierarchy() || !label->Shown()) continue;
                // Measured from the unlifted stand, not the facing part; otherwise last frame's
                // lift would feed into this frame's overlap test and labels could jump up and
                // down.
                const Vector3 v =
                    label->Owner().GetTransform().Position() + Vector3(0, kStandHeight, 0) - from;
                const float depth = glm::dot(v, forward);
                // Labels behind the camera or within a metre of it are left out, as dividing by
                // such a depth gives useless or huge sizes. Their old lift is cleared.
                if (!(depth > 1.0f)) {
                    label->SetLift(0.0f);
                    continue;
                }
                // Pixels per metre at this depth. With a 60 degree field of view and a screen 720
                // pixels high, focal is about 623.5, so at 100 m a metre covers about 6.2 pixels
                // and a plate 5.4 m high has a half height of about 16.8.
                const float scale = focal / depth;
                labels.push_back({label, depth, glm::dot(v, right) * scale, glm::dot(v, up) * scale,
                                  label->PlateWidth() * 0.5f * scale,
                                  label->PlateHeight() * 0.5f * scale});
            }
        }
    }
    // Nearest first, so that nearer labels settle before farther ones. The stable sort keeps
    // labels of equal depth in scene order, so they don't swap places between frames.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    constexpr float kGap = 2.0f;  // pixels between plates
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Placed& p = labels[i];
        const float rest = p.y;
        // Up past every nearer plate it would cover, until it covers none.
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t j = 0; j < i; ++j) {
                const Placed& q = labels[j];
                const bool overlap = std::abs(p.x - q.x) < p.halfWidth + q.halfWidth &&
                                     std::abs(p.y - q.y) < p.halfHeight + q.halfHeight;
                if (!overlap) continue;
                // With q.y 10 and half heights 17 and 15, p.y becomes 44. The new place may cover
                // a plate already checked, hence another pass. A move only goes up and clears q
                // for good, so the loop ends.
                p.y = q.y + q.halfHeight + p.halfHeight + kGap;
                moved = true;
            }
        }
        // A metre up the world moves a label less than a metre up the screen when the camera
        // looks down.
        const float upward = std::max(0.2f, up.y);
        // Turns the rise in pixels back into metres: 31 pixels at 6.2 pixels a metre is 5 m, and
        // 10 m when up.y is 0.5. The floor of 0.2 limits the stretch to five times when the camera
        // looks almost straight down. A label that did not move gets 0, which undoes an earlier
        // lift.
        p.label->SetLift((p.y - rest) / (focal / p.depth) / upward);
    }
}

// Switches the items below the label, not the label's own object, so the component stays in place
// to be shown again.
void SceneLabel::Show() {
    if (platform::SceneObject* items = ItemsParent.Get()) items->SetActive(true);
}

void SceneLabel::Hide() {
    if (platform::SceneObject* items = ItemsParent.Get()) items->SetActive(false);
}

bool SceneLabel::Shown() const {
    const platform::SceneObject* items = ItemsParent.Get();
    return items != nullptr && items->ActiveSelf();
}

void SceneLabel::SetText(const std::string& text) {
    // Stored before the checks below, so Text() answers even when there is no text object.
    _text = text;
    float width = 0.0f;
    platform::SceneObject* label = DistanceLabel.Get();
    if (label == nullptr) return;
    auto* renderer = label->GetComponent<platform::Renderer>();
    if (renderer != nullptr && renderer->SharedMaterial && renderer->SharedMaterial->Font) {
        renderer->SharedMesh = std::make_shared<Mesh>(
            renderer->SharedMaterial->Font->BuildText(text, kTextHeight, width));
    }
    if (platform::SceneObject* plate = Plate.Get()) {
        if (auto* plateRenderer = plate->GetComponent<platform::Renderer>()) {
            // The margin is 1.35 m on each side, as wide as the corner radius: text 10 m wide gets
            // a plate of 12.7 m. Without a font the width stays 0 and the plate takes its smallest
            // width, 5.7 m.
            const float w = std::max(width, kTextHeight) + kTextHeight * 0.9f;
            plateRenderer->SharedMesh =
                std::make_shared<Mesh>(RoundedPlate(w, kTextHeight * 1.8f, kTextHeight * 0.45f));
            _plateWidth = w;
            _plateHeight = kTextHeight * 1.8f;
        }
    }
}

namespace {

std::shared_ptr<const platform::Material> Plain(const char* name, Vector3 color) {
    auto m = std::make_shared<platform::Material>();
    m->Name = name;
    m->Color = color;
    m->Unlit = true;
    return m;
}

// A flat ring on the ground, from inner to outer radius.
Mesh GroundRing(float inner, float outer, int segments) {
    Mesh mesh;
    // Runs one step past the last segment, so the first pair of points is repeated at the full
    // turn and the triangles below need no wrap-around.
    for (int i = 0; i <= segments; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        mesh.Positions.push_back({inner * std::cos(a), 0.15f, inner * std::sin(a)});
        mesh.Positions.push_back({outer * std::cos(a), 0.15f, outer * std::sin(a)});
        mesh.TexCoords.insert(mesh.TexCoords.end(), {{0, 0}, {1, 0}});
    }
    for (int i = 0; i < segments; ++i) {
        const auto b = static_cast<std::uint32_t>(2 * i);
        mesh.Triangles.insert(mesh.Triangles.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
    return mesh;
}

platform::ObjectTemplate LabelTemplate(std::shared_ptr<const platform::SdfFont> font,
                                       std::shared_ptr<const platform::Material> plateMaterial,
                                       std::shared_ptr<const platform::Material> ringMaterial) {
    return [font, plateMaterial, ringMaterial](platform::SceneObject& parent) {
        auto textMaterial = std::make_shared<platform::Material>();
        textMaterial->Name = "label text";
        textMaterial->Color = {1.0f, 1.0f, 1.0f};
        textMaterial->OutlineColor = {0.02f, 0.06f, 0.03f};
        textMaterial->Font = font;

        platform::SceneObject& root = parent.CreateChild("DistanceLabel");
        root.SetLayer(parent.Layer());
        auto& label = root.AddComponent<SceneLabel>();
        // Everything visible hangs under Items, so one switch hides it all. Plate and text share
        // Facing and so turn and rise together, while the ring sits directly under Items and stays
        // on the ground.
        platform::SceneObject& items = root.CreateChild("Items");
        platform::SceneObject& facing = items.CreateChild("Facing");
        facing.GetTransform().SetLocalPosition({0.0f, kStandHeight, 0.0f});
        platform::SceneObject& plate = facing.CreateChild("Plate");
        plate.AddComponent<platform::Renderer>().SharedMaterial = plateMaterial;
        platform::SceneObject& text = facing.CreateChild("Text");
        text.AddComponent<platform::Renderer>().SharedMaterial = textMaterial;
        label.DistanceLabel = &text;
        label.CameraFacingTransform = &facing;
        label.ItemsParent = &items;
        label.Plate = &plate;
        if (ringMaterial) {
            // One mesh serves every marker, so it must not be changed for a single one.
            static const auto ring = std::make_shared<Mesh>(GroundRing(1.4f, 2.2f, 32));
            platform::SceneObject& target = items.CreateChild("Ring");
            auto& renderer = target.AddComponent<platform::Renderer>();
            renderer.SharedMesh = ring;
            renderer.SharedMaterial = ringMaterial;
        }
        return &root;
    };
}

}  // namespace

platform::ObjectTemplate assets::DistanceTemplate(std::shared_ptr<const platform::SdfFont> font) {
    // Made once and shared by the labels of all templates from this function; the null ring
    // material leaves out the ring.
    static const auto plate = Plain("label plate", {0.10f, 0.22f, 0.12f});
    return LabelTemplate(std::move(font), plate, nullptr);
}

platform::ObjectTemplate assets::MarkerTemplate(std::shared_ptr<const platform::SdfFont> font) {
    static const auto plate = Plain("marker plate", {0.80f, 0.33f, 0.05f});
    static const auto ring = Plain("marker ring", {1.0f, 0.55f, 0.1f});
    return LabelTemplate(std::move(font), plate, ring);
}

}  // namespace golfview
