#include "platform/render/ShadowPass.h"

#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

namespace golfview::platform::passes {

Matrix4 LightViewProjection(const Camera& camera, const DirectionalLight& sun,
                            const Vector3& light) {
    const Transform& eye = camera.Owner().GetTransform();
    const Vector3 forward = eye.Forward();
    const Vector3 flat = glm::length(Vector3(forward.x, 0, forward.z)) > 1e-3f
                             ? glm::normalize(Vector3(forward.x, 0, forward.z))
                             : Vector3(0, 0, 1);
    const float half = sun.ShadowArea * 0.5f;
    const Vector3 focus = eye.Position() + flat * half * 0.8f;
    const Vector3 up = std::abs(light.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Matrix4 lightView = glm::lookAt(focus - light * 500.0f, focus, up);
    return glm::ortho(-half, half, -half, half, 1.0f, 1000.0f) * lightView;
}

bool ShadowCover::Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p = _light * glm::vec4(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                               corner & 4 ? hi.z : lo.z, 1.0f);
        x0 = std::min(x0, p.x / p.w);
        x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w);
        y1 = std::max(y1, p.y / p.w);
    }
    if (!(x1 >= -1.0f && x0 <= 1.0f && y1 >= -1.0f && y0 <= 1.0f)) return false;
    // A cell of margin: the filter reads a texel beyond the point.
    auto cell = [](float ndc) {
        return static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(kCells)));
    };
    cells[0] = std::clamp(cell(x0) - 1, 0, kCells - 1);
    cells[1] = std::clamp(cell(y0) - 1, 0, kCells - 1);
    cells[2] = std::clamp(cell(x1) + 1, 0, kCells - 1);
    cells[3] = std::clamp(cell(y1) + 1, 0, kCells - 1);
    return true;
}

void ShadowCover::Mark(const Bounds& world) {
    int c[4];
    if (!Cells(world.Min(), world.Max(), c)) return;
    for (int y = c[1]; y <= c[3]; ++y)
        for (int x = c[0]; x <= c[2]; ++x) _marked[static_cast<std::size_t>(y * kCells + x)] = true;
}

bool ShadowCover::Reaches(const Vector3& lo, const Vector3& hi) const {
    int c[4];
    if (!Cells(lo, hi, c)) return false;
    for (int y = c[1]; y <= c[3]; ++y) {
        for (int x = c[0]; x <= c[2]; ++x) {
            if (_marked[static_cast<std::size_t>(y * kCells + x)]) return true;
        }
    }
    return false;
}

namespace {

// Whether the shadow of a box can fall in the view: the box swept along the light until its top
// reaches the floor, against the view's frustum planes.
bool ShadowInView(const ShadowView& view, const std::array<glm::vec4, 6>& planes,
                  const Bounds& bounds) {
    // A sun at or under the horizon casts no shadow that ends.
    if (view.Light.y >= -1e-3f) return true;
    Vector3 lo = bounds.Min(), hi = bounds.Max();
    const Vector3 end = view.Light * (std::max(hi.y - view.Floor, 0.0f) / -view.Light.y);
    lo = glm::min(lo, lo + end);
    hi = glm::max(hi, hi + end);
    for (const glm::vec4& p : planes) {
        const Vector3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace

ShadowCasters CollectShadowCasters(const std::vector<Renderer*>& renderers, ShadowCover& cover,
                                   const ShadowView& view) {
    // The frustum planes (inside where a x + b y + c z + d >= 0) of the view.
    const Matrix4& m = view.ViewProjection;
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const std::array<glm::vec4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    ShadowCasters casters;
    casters.Light = cover.Light();
    std::map<const Mesh*, std::size_t> slot;
    for (Renderer* renderer : renderers) {
        if (!renderer->CastShadows) continue;
        if (renderer->SharedMaterial &&
            (renderer->SharedMaterial->Font || renderer->SharedMaterial->Unlit))
            continue;
        const Bounds bounds = renderer->WorldBounds();
        if (!ShadowInView(view, planes, bounds)) continue;
        const auto [at, added] =
            slot.try_emplace(renderer->SharedMesh.get(), casters.Meshes.size());
        if (added) casters.Meshes.emplace_back(renderer->SharedMesh, std::vector<Matrix4>{});
        casters.Meshes[at->second].second.push_back(
            renderer->Owner().GetTransform().LocalToWorld());
        cover.Mark(bounds);
    }
    casters.Key.Add(casters.Light);
    for (const auto& [mesh, models] : casters.Meshes) {
        casters.Key.Add(mesh.lock());
        casters.Key.Add(models.size());
        for (const Matrix4& model : models) casters.Key.Add(model);
    }
    return casters;
}

void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters) {
    const GlPrograms& programs = context.Programs;
    glBindFramebuffer(GL_FRAMEBUFFER, programs.ShadowFbo);
    glViewport(0, 0, GlPrograms::kShadowSize, GlPrograms::kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(programs.Depth.Id);
    SetMatrix(programs.Depth.ViewProj, casters.Light);
    for (const auto& [weak, models] : casters.Meshes) {
        if (const std::shared_ptr<const Mesh> mesh = weak.lock())
            DrawInstances(context, context.Resources.Upload(mesh), models);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void BindShadows(const PassContext& context, bool shadows, const Matrix4& lightViewProjection) {
    const GlPrograms& programs = context.Programs;
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, programs.ShadowMap);
    for (const GlProgram* program :
         {&programs.Terrain, &programs.TerrainSingle[0], &programs.TerrainPair[0], &programs.Mesh,
          &programs.MeshTextured}) {
        if (program->Id == 0) continue;  // not compiled: this view does not draw with it
        glUseProgram(program->Id);
        glUniform1i(program->Shadows, shadows ? 1 : 0);
        SetMatrix(program->LightViewProj, lightViewProjection);
    }
}

}  // namespace golfview::platform::passes
