#include "platform/render/ShadowPass.h"

#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

namespace golfview::platform::passes {

namespace {

// Texels of margin each side of the seen ground when a map is fitted: a swipe walks the view
// about 22 m before the map is drawn again.
constexpr int kMargin = 128;
// The depth range's centre moves in steps along the light, so a kept map and a fresh one hold
// the same depths.
constexpr float kDepthStep = 100.0f;

// The light's view from a point `along` metres down the light's axis through the world's origin:
// x and y in the light's plane whatever the point.
Matrix4 LightView(const Vector3& light, float along) {
    const Vector3 up = std::abs(light.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 eye = light * along;
    return glm::lookAt(eye, eye + light, up);
}

// The box (x0, y0, x1, y1) in the light's plane of what the view's frustum holds between two
// heights; x0 > x1 when it holds nothing there. The corners of the frustum's faces clipped to
// the slab are the corners of the frustum clipped to it.
glm::vec4 SeenGround(const Matrix4& viewProjection, const Matrix4& plane, float floor, float top) {
    const Matrix4 inverse = glm::inverse(viewProjection);
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p = inverse * glm::vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f,
                                                i & 4 ? 1.0f : -1.0f, 1.0f);
        corners[static_cast<std::size_t>(i)] = Vector3(p) / p.w;
    }
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    glm::vec4 box(INFINITY, INFINITY, -INFINITY, -INFINITY);
    std::vector<Vector3> polygon, clipped;
    for (const auto& face : kFaces) {
        polygon.clear();
        for (int corner : face) polygon.push_back(corners[static_cast<std::size_t>(corner)]);
        for (int side = 0; side < 2; ++side) {
            auto inside = [&](const Vector3& p) { return side == 0 ? p.y - floor : top - p.y; };
            clipped.clear();
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Vector3& a = polygon[i];
                const Vector3& b = polygon[(i + 1) % polygon.size()];
                const float da = inside(a), db = inside(b);
                if (da >= 0.0f) clipped.push_back(a);
                if ((da >= 0.0f) != (db >= 0.0f)) clipped.push_back(a + (b - a) * (da / (da - db)));
            }
            polygon.swap(clipped);
        }
        for (const Vector3& p : polygon) {
            const glm::vec4 q = plane * glm::vec4(p, 1.0f);
            box = {std::min(box.x, q.x), std::min(box.y, q.y), std::max(box.z, q.x),
                   std::max(box.w, q.y)};
        }
    }
    return box;
}

// The extent on one axis: the cells lo..hi with the margin, at most the texture's side.
void FitAxis(int lo, int hi, int& first, int& extent) {
    const int side = GlPrograms::kShadowSize;
    extent = std::min(hi - lo + 2 * kMargin, side);
    first = lo + (hi - lo - extent) / 2;
}

}  // namespace

ShadowSquare FitShadowSquare(const Camera& camera, const Matrix4& viewProjection,
                             const DirectionalLight& sun, const Vector3& light, float floor,
                             float top, const ShadowSquare* kept) {
    const Transform& eye = camera.Owner().GetTransform();
    const Vector3 forward = eye.Forward();
    const Vector3 flat = glm::length(Vector3(forward.x, 0, forward.z)) > 1e-3f
                             ? glm::normalize(Vector3(forward.x, 0, forward.z))
                             : Vector3(0, 0, 1);
    const int side = GlPrograms::kShadowSize;
    const float half = sun.ShadowArea * 0.5f;
    const float texel = sun.ShadowArea / static_cast<float>(side);
    const Vector3 focus = eye.Position() + flat * half * 0.8f;
    const Matrix4 plane = LightView(light, 0.0f);
    const glm::vec4 centre = plane * glm::vec4(focus, 1.0f);
    const glm::vec4 square(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
    const glm::vec4 seen = SeenGround(viewProjection, plane, floor, top);
    const glm::vec4 need(std::max(seen.x, square.x), std::max(seen.y, square.y),
                         std::min(seen.z, square.z), std::min(seen.w, square.w));
    const int depthStep = static_cast<int>(std::lround(glm::dot(focus, light) / kDepthStep));
    const bool nothing = !(need.x < need.z && need.y < need.w);
    // In whole texels, with one more each side: the filter reads the texels around a point.
    const glm::vec4 held = nothing ? square : need;
    const glm::ivec4 cells(static_cast<int>(std::floor(held.x / texel)) - 1,
                           static_cast<int>(std::floor(held.y / texel)) - 1,
                           static_cast<int>(std::ceil(held.z / texel)) + 1,
                           static_cast<int>(std::ceil(held.w / texel)) + 1);
    ShadowSquare fitted;
    if (kept != nullptr && kept->Light == light && kept->Area == sun.ShadowArea &&
        kept->DepthStep == depthStep &&
        (nothing || (cells.x >= kept->First.x && cells.y >= kept->First.y &&
                     cells.z <= kept->First.x + kept->Extent.x &&
                     cells.w <= kept->First.y + kept->Extent.y))) {
        fitted = *kept;
    } else {
        fitted.Light = light;
        fitted.Area = sun.ShadowArea;
        fitted.DepthStep = depthStep;
        FitAxis(cells.x, cells.z, fitted.First.x, fitted.Extent.x);
        FitAxis(cells.y, cells.w, fitted.First.y, fitted.Extent.y);
        const float x0 = static_cast<float>(fitted.First.x) * texel;
        const float y0 = static_cast<float>(fitted.First.y) * texel;
        fitted.Matrix =
            glm::ortho(x0, x0 + sun.ShadowArea, y0, y0 + sun.ShadowArea, 1.0f, 1000.0f) *
            LightView(light, static_cast<float>(depthStep) * kDepthStep - 500.0f);
    }
    fitted.Seen = cells;
    auto u = [&](float at, int first) {
        return (at / texel - static_cast<float>(first)) / static_cast<float>(side);
    };
    fitted.Clip = {std::max(u(square.x, fitted.First.x), 0.0f),
                   std::max(u(square.y, fitted.First.y), 0.0f),
                   std::min(u(square.z, fitted.First.x),
                            static_cast<float>(fitted.Extent.x) / static_cast<float>(side)),
                   std::min(u(square.w, fitted.First.y),
                            static_cast<float>(fitted.Extent.y) / static_cast<float>(side))};
    return fitted;
}

glm::vec4 ShadowCover::Rect(const Vector3& lo, const Vector3& hi) const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p = _light * glm::vec4(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                               corner & 4 ? hi.z : lo.z, 1.0f);
        x0 = std::min(x0, p.x / p.w);
        x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w);
        y1 = std::max(y1, p.y / p.w);
    }
    return {x0, y0, x1, y1};
}

bool ShadowCover::Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const {
    const glm::vec4 r = Rect(lo, hi);
    const float x0 = r.x, y0 = r.y, x1 = r.z, y1 = r.w;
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

bool ShadowCover::Covers(const Vector3& lo, const Vector3& hi, glm::vec4& rect,
                         bool seenOnly) const {
    rect = Rect(lo, hi);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.z, y1 = rect.w;
    const float side = static_cast<float>(GlPrograms::kShadowSize);
    const float right = -1.0f + 2.0f * static_cast<float>(_square.Extent.x) / side;
    const float upper = -1.0f + 2.0f * static_cast<float>(_square.Extent.y) / side;
    if (seenOnly) {
        // The seen ground's texels, in the map's clip space.
        auto ndc = [&](int cell, int first) {
            return -1.0f + 2.0f * static_cast<float>(cell - first) / side;
        };
        return x1 >= ndc(_square.Seen.x, _square.First.x) &&
               x0 <= ndc(_square.Seen.z, _square.First.x) &&
               y1 >= ndc(_square.Seen.y, _square.First.y) &&
               y0 <= ndc(_square.Seen.w, _square.First.y);
    }
    return x1 >= -1.0f && x0 <= right && y1 >= -1.0f && y0 <= upper;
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
                                   const ShadowView& view, bool seenOnly) {
    // The frustum planes (inside where a x + b y + c z + d >= 0) of the view.
    const Matrix4& m = view.ViewProjection;
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const std::array<glm::vec4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    ShadowCasters casters;
    casters.Light = cover.Light();
    casters.Extent = cover.Square().Extent;
    std::map<const Mesh*, std::size_t> slot;
    for (Renderer* renderer : renderers) {
        if (!renderer->CastShadows) continue;
        if (renderer->SharedMaterial &&
            (renderer->SharedMaterial->Font || renderer->SharedMaterial->Unlit))
            continue;
        const Bounds bounds = renderer->WorldBounds();
        glm::vec4 rect;
        if (!cover.Covers(bounds.Min(), bounds.Max(), rect, seenOnly)) continue;
        if (ShadowInView(view, planes, bounds)) cover.Mark(bounds);
        const auto [at, added] =
            slot.try_emplace(renderer->SharedMesh.get(), casters.Meshes.size());
        if (added) {
            casters.Meshes.emplace_back(renderer->SharedMesh, std::vector<Matrix4>{});
            casters.Rects.emplace_back();
        }
        casters.Meshes[at->second].second.push_back(
            renderer->Owner().GetTransform().LocalToWorld());
        casters.Rects[at->second].push_back(rect);
    }
    casters.Key.Add(casters.Light);
    casters.Key.Add(cover.Square().Extent.x);
    casters.Key.Add(cover.Square().Extent.y);
    for (const auto& [mesh, models] : casters.Meshes) {
        casters.Key.Add(mesh.lock());
        casters.Key.Add(models.size());
        for (const Matrix4& model : models) casters.Key.Add(model);
    }
    return casters;
}

namespace {

// A caster placed: its mesh, where, and the box it covers in the map.
struct Placed {
    const Mesh* Shape;
    const Matrix4* Model;
    glm::vec4 Rect;
    bool operator<(const Placed& other) const {
        if (Shape != other.Shape) return std::less<const Mesh*>()(Shape, other.Shape);
        return std::memcmp(Model, other.Model, sizeof(Matrix4)) < 0;
    }
};

bool PlacedOf(const ShadowCasters& casters, std::vector<Placed>& placed) {
    for (std::size_t i = 0; i < casters.Meshes.size(); ++i) {
        const std::shared_ptr<const Mesh> mesh = casters.Meshes[i].first.lock();
        if (!mesh) return false;
        for (std::size_t j = 0; j < casters.Meshes[i].second.size(); ++j)
            placed.push_back({mesh.get(), &casters.Meshes[i].second[j], casters.Rects[i][j]});
    }
    std::sort(placed.begin(), placed.end());
    return true;
}

}  // namespace

std::optional<glm::ivec4> ChangedTexels(const ShadowCasters& drawn, const ShadowCasters& next) {
    if (drawn.Light != next.Light || drawn.Extent != next.Extent) return std::nullopt;
    std::vector<Placed> before, after, changed;
    if (!PlacedOf(drawn, before) || !PlacedOf(next, after)) return std::nullopt;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    glm::vec4 box(INFINITY, INFINITY, -INFINITY, -INFINITY);
    for (const Placed& p : changed)
        box = {std::min(box.x, p.Rect.x), std::min(box.y, p.Rect.y), std::max(box.z, p.Rect.z),
               std::max(box.w, p.Rect.w)};
    // In texels of the drawn extent, with one more each side for the rasterizer's rounding.
    const float side = static_cast<float>(GlPrograms::kShadowSize);
    auto texel = [&](float ndc) { return (ndc * 0.5f + 0.5f) * side; };
    const glm::ivec4 texels(std::max(static_cast<int>(std::floor(texel(box.x))) - 1, 0),
                            std::max(static_cast<int>(std::floor(texel(box.y))) - 1, 0),
                            std::min(static_cast<int>(std::ceil(texel(box.z))) + 1, next.Extent.x),
                            std::min(static_cast<int>(std::ceil(texel(box.w))) + 1, next.Extent.y));
    if (changed.empty() || texels.x >= texels.z || texels.y >= texels.w) return glm::ivec4(0);
    // A change over much of the map is drawn whole.
    const long long area = static_cast<long long>(texels.z - texels.x) * (texels.w - texels.y);
    if (area * 4 > static_cast<long long>(next.Extent.x) * next.Extent.y) return std::nullopt;
    return texels;
}

void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters,
                       const glm::ivec4* only) {
    const GlPrograms& programs = context.Programs;
    glBindFramebuffer(GL_FRAMEBUFFER, programs.ShadowFbo);
    glViewport(0, 0, GlPrograms::kShadowSize, GlPrograms::kShadowSize);
    // A whole map clears the whole texture (a software rasterizer clears a whole surface
    // without touching its texels, a part of it texel by texel); a part is cleared and drawn
    // alone. Beyond the extent the texture is never read.
    const glm::ivec4 area = only ? *only : glm::ivec4(0, 0, casters.Extent.x, casters.Extent.y);
    if (area.x >= area.z || area.y >= area.w) return;
    if (only != nullptr) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x, area.y, area.z - area.x, area.w - area.y);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(programs.Depth.Id);
    SetMatrix(programs.Depth.ViewProj, casters.Light);
    const float side = static_cast<float>(GlPrograms::kShadowSize);
    const glm::vec4 ndc = glm::vec4(area) / side * 2.0f - 1.0f;
    std::vector<Matrix4> some;
    for (std::size_t i = 0; i < casters.Meshes.size(); ++i) {
        const std::shared_ptr<const Mesh> mesh = casters.Meshes[i].first.lock();
        if (!mesh) continue;
        const std::vector<Matrix4>& models = casters.Meshes[i].second;
        if (only == nullptr) {
            DrawInstances(context, context.Resources.Upload(mesh), models);
            continue;
        }
        // A part of the map: the casters over it.
        some.clear();
        for (std::size_t j = 0; j < models.size(); ++j) {
            const glm::vec4& r = casters.Rects[i][j];
            if (r.z >= ndc.x && r.x <= ndc.z && r.w >= ndc.y && r.y <= ndc.w)
                some.push_back(models[j]);
        }
        if (!some.empty()) DrawInstances(context, context.Resources.Upload(mesh), some);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

void BindShadows(const PassContext& context, bool shadows, const ShadowSquare& square) {
    const GlPrograms& programs = context.Programs;
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, programs.ShadowMap);
    for (const GlProgram* program :
         {&programs.Terrain, &programs.TerrainSingle[0], &programs.TerrainPair[0], &programs.Mesh,
          &programs.MeshTextured}) {
        if (program->Id == 0) continue;  // not compiled: this view does not draw with it
        glUseProgram(program->Id);
        glUniform1i(program->Shadows, shadows ? 1 : 0);
        SetMatrix(program->LightViewProj, square.Matrix);
        glUniform4fv(program->ShadowClip, 1, &square.Clip[0]);
    }
}

}  // namespace golfview::platform::passes
