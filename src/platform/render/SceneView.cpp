/*
 * Works out what a camera draws from the loaded scenes, and the matrix it draws with. Collect
 * gathers the visible terrains and renderers and one light; AddViewKey runs Collect itself and
 * feeds the result, with the camera's settings, into a ViewKey that stands for the view's content.
 * A new setting that changes the picture has to be added to the key too, or the key will not
 * reflect it. ViewProjection is independent of both and needs only the camera and the aspect
 * ratio.
 */
#include "platform/render/SceneView.h"

namespace golfview::platform::passes {

// One list of each kind serves all roots of all scenes, so this relies on GetComponentsInChildren
// appending to it.
SceneView Collect(Engine& engine, const Camera& camera) {
    std::vector<Terrain*> terrains;
    std::vector<Renderer*> renderers;
    std::vector<DirectionalLight*> lights;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(terrains);
            root->GetComponentsInChildren(renderers);
            root->GetComponentsInChildren(lights);
        }
    }
    // A layer is a bit number in the culling mask: layer 3 is drawn when the bit worth 8 is set.
    auto visible = [&](const Component& c) {
        return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy() &&
               (camera.CullingMask & (1u << c.Owner().Layer())) != 0;
    };
    SceneView view;
    for (Terrain* terrain : terrains) {
        // Terrains without data are dropped here, which lets AddViewKey dereference Data
        // unchecked.
        if (visible(*terrain) && terrain->Data) view.Terrains.push_back(terrain);
    }
    for (Renderer* renderer : renderers) {
        if (visible(*renderer) && renderer->SharedMesh) view.Renderers.push_back(renderer);
    }
    // The culling mask does not apply to lights. The first active one in scene and root order
    // becomes the sun, and the rest are ignored.
    for (const DirectionalLight* l : lights) {
        if (l->Enabled() && !l->IsDestroyed() && l->Owner().ActiveInHierarchy()) {
            view.Sun = l;
            break;
        }
    }
    return view;
}

void AddViewKey(ViewKey& key, Engine& engine, const Camera& camera, const Vector3& fallbackLight) {
    key.Add(&camera);
    key.Add(camera.Owner().GetTransform().LocalToWorld());
    key.Add(camera.Orthographic);
    key.Add(camera.OrthographicSize);
    key.Add(camera.FieldOfView);
    key.Add(camera.NearClip);
    key.Add(camera.FarClip);
    key.Add(camera.ClearColor);
    key.Add(camera.ClearToSky);
    key.Add(engine.TerrainFullDetail);
    key.Add(engine.TerrainErrorScale);
    const SceneView view = Collect(engine, camera);
    // Whether there is a sun goes in first, as the values that follow differ between the two
    // cases.
    key.Add(view.Sun != nullptr);
    if (view.Sun != nullptr) {
        key.Add(view.Sun->Owner().GetTransform().LocalToWorld());
        key.Add(view.Sun->Shadows);
        key.Add(view.Sun->ShadowArea);
        key.Add(view.Sun->Intensity);
    } else {
        key.Add(fallbackLight);
    }
    // The count precedes the items, so a key also tells where the terrains end and the renderers
    // begin.
    key.Add(view.Terrains.size());
    for (const Terrain* terrain : view.Terrains) {
        const TerrainData& data = *terrain->Data;
        key.Add(terrain->Data);
        // Heights and splats can change while the data object stays the same; the versions bring
        // such edits into the key.
        key.Add(data.HeightsVersion());
        key.Add(data.SplatVersion());
        key.Add(data.Size);
        key.Add(terrain->Looks);
        key.Add(terrain->Owner().GetTransform().LocalToWorld());
    }
    key.Add(view.Renderers.size());
    for (const Renderer* renderer : view.Renderers) {
        key.Add(renderer->SharedMesh);
        key.Add(renderer->Owner().GetTransform().LocalToWorld());
        key.Add(renderer->CastShadows);
        key.Add(renderer->ReceiveShadows);
        // By what it holds as well: the passes read a material's values every frame.
        key.Add(renderer->SharedMaterial);
        if (const Material* m = renderer->SharedMaterial.get()) {
            key.Add(m->Color);
            key.Add(m->Alpha);
            key.Add(m->Texture);
            key.Add(m->Tiling);
            key.Add(m->Unlit);
            key.Add(m->Font);
            key.Add(m->OutlineColor);
        }
    }
}

Matrix4 ViewProjection(const Camera& camera, float aspect) {
    // The world is left-handed and GL right-handed: flipping z in view space turns one into the
    // other, so east stays on the right when looking north.
    const Matrix4 view = glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) *
                         glm::inverse(camera.Owner().GetTransform().LocalToWorld());
    // OrthographicSize is half the view's height: size 10 at aspect 1.5 spans -10 to 10 upwards
    // and -15 to 15 across. FieldOfView is the vertical angle in degrees.
    const Matrix4 projection =
        camera.Orthographic ? glm::ortho(-camera.OrthographicSize * aspect,
                                         camera.OrthographicSize * aspect, -camera.OrthographicSize,
                                         camera.OrthographicSize, camera.NearClip, camera.FarClip)
                            : glm::perspective(glm::radians(camera.FieldOfView), aspect,
                                               camera.NearClip, camera.FarClip);
    // The view matrix applies first. A point 5 units ahead of the camera has z 5 in camera space
    // and -5 after the flip, the side GL's projections look towards.
    return projection * view;
}

}  // namespace golfview::platform::passes
