#include "position/SceneLabel.h"

#include <cmath>
#include <numbers>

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
    const float hx = width * 0.5f - radius;
    const float hy = height * 0.5f - radius;
    const Vector3 corners[4] = {{hx, hy, 0}, {-hx, hy, 0}, {-hx, -hy, 0}, {hx, -hy, 0}};
    constexpr int kSteps = 6;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= kSteps; ++i) {
            const float a = (static_cast<float>(c) + static_cast<float>(i) / kSteps) * std::numbers::pi_v<float> * 0.5f;
            mesh.Positions.push_back(corners[c] + Vector3(radius * std::cos(a), radius * std::sin(a), 0.01f));
            mesh.TexCoords.push_back({0.5f, 0.5f});
        }
    }
    const auto ring = static_cast<std::uint32_t>(mesh.Positions.size() - 1);
    for (std::uint32_t i = 1; i <= ring; ++i) mesh.Triangles.insert(mesh.Triangles.end(), {0u, i, i % ring + 1});
    return mesh;
}

}  // namespace

void SceneLabel::Show() {
    if (platform::SceneObject* items = _itemsParent.Get()) items->SetActive(true);
}

void SceneLabel::Hide() {
    if (platform::SceneObject* items = _itemsParent.Get()) items->SetActive(false);
}

bool SceneLabel::Shown() const {
    const platform::SceneObject* items = _itemsParent.Get();
    return items != nullptr && items->ActiveSelf();
}

void SceneLabel::SetText(const std::string& text) {
    _text = text;
    float width = 0.0f;
    platform::SceneObject* label = DistanceLabel.Get();
    if (label == nullptr) return;
    auto* renderer = label->GetComponent<platform::Renderer>();
    if (renderer != nullptr && renderer->SharedMaterial && renderer->SharedMaterial->Font) {
        renderer->SharedMesh = std::make_shared<Mesh>(renderer->SharedMaterial->Font->BuildText(text, kTextHeight, width));
    }
    if (platform::SceneObject* plate = _plate.Get()) {
        if (auto* plateRenderer = plate->GetComponent<platform::Renderer>()) {
            const float w = std::max(width, kTextHeight) + kTextHeight * 0.9f;
            plateRenderer->SharedMesh = std::make_shared<Mesh>(RoundedPlate(w, kTextHeight * 1.8f, kTextHeight * 0.45f));
        }
    }
}

platform::ObjectTemplate assets::DistanceTemplate(std::shared_ptr<const platform::SdfFont> font) {
    return [font](platform::SceneObject& parent) {
        static const auto plateMaterial = [] {
            auto m = std::make_shared<platform::Material>();
            m->Name = "label plate";
            m->Color = {0.10f, 0.22f, 0.12f};
            m->Unlit = true;
            return m;
        }();
        auto textMaterial = std::make_shared<platform::Material>();
        textMaterial->Name = "label text";
        textMaterial->Color = {1.0f, 1.0f, 1.0f};
        textMaterial->OutlineColor = {0.02f, 0.06f, 0.03f};
        textMaterial->Font = font;

        platform::SceneObject& root = parent.CreateChild("DistanceLabel");
        root.SetLayer(parent.Layer());
        auto& label = root.AddComponent<SceneLabel>();
        platform::SceneObject& items = root.CreateChild("Items");
        platform::SceneObject& facing = items.CreateChild("Facing");
        facing.GetTransform().SetLocalPosition({0.0f, kStandHeight, 0.0f});
        platform::SceneObject& plate = facing.CreateChild("Plate");
        plate.AddComponent<platform::Renderer>().SharedMaterial = plateMaterial;
        platform::SceneObject& text = facing.CreateChild("Text");
        text.AddComponent<platform::Renderer>().SharedMaterial = textMaterial;
        label.DistanceLabel = &text;
        label._cameraFacingTransform = &facing;
        label._itemsParent = &items;
        label._plate = &plate;
        return &root;
    };
}

}  // namespace golfview
