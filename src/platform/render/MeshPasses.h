#pragma once

#include "platform/engine/Mesh.h"
#include "platform/render/GlPasses.h"

#include <map>
#include <utility>
#include <vector>

// The passes after the terrains: lit and unlit meshes, the sky where nothing opaque was drawn,
// and world text over all of it.
namespace golfview::platform::passes {

// Renderers that share a mesh and a material, drawn together one instance each, in the order
// their first renderer came.
struct Batches {
    using Key = std::pair<const Mesh*, const Material*>;
    std::map<Key, std::vector<Renderer*>> Members;
    std::vector<Key> Order;
};
Batches MakeBatches(const std::vector<Renderer*>& renderers);

// The sky at the far plane where nothing opaque was drawn: after the opaque passes, it shades
// only the pixels it shows.
void DrawSky(const PassContext& context);
// Lit and unlit meshes; world text is left to DrawTexts.
void DrawMeshes(const PassContext& context, const Batches& batches, const Matrix4& viewProjection,
                const Vector3& light);
// Text last, blended over what is drawn, without writing depth.
void DrawTexts(const PassContext& context, const Batches& batches, const Matrix4& viewProjection);

}  // namespace golfview::platform::passes
