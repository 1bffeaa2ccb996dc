/*
 * Draws meshes, the sky and world text with the GL programs and resources that a PassContext
 * carries. MakeBatches groups renderers by mesh and material, and DrawMeshes and DrawTexts walk
 * the same groups in Order: a key whose material has a font goes to the text pass, any other to
 * the mesh pass. For each batch they draw, both upload the mesh, gather model matrices, set the
 * material's uniforms and call DrawInstances. DrawSky and DrawTexts turn depth writes off while
 * they draw and on again afterwards.
 */
#include "platform/render/MeshPasses.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/SdfFont.h"

namespace golfview::platform::passes {
namespace {

// A key may hold a null material; that counts as a mesh, not text.
bool IsText(const Batches::Key& key) { return key.second != nullptr && key.second->Font; }

// Clears the list but keeps its storage, so one vector can serve batch after batch.
void ModelsOf(const std::vector<Renderer*>& batch, std::vector<Matrix4>& models) {
    models.clear();
    for (Renderer* renderer : batch)
        models.push_back(renderer->Owner().GetTransform().LocalToWorld());
}

}  // namespace

Batches MakeBatches(const std::vector<Renderer*>& renderers) {
    Batches batches;
    for (Renderer* renderer : renderers) {
        const auto key = std::make_pair(renderer->SharedMesh.get(), renderer->SharedMaterial.get());
        auto& batch = batches.Members[key];
        // An empty list means the line above has just created it, so each key enters Order once.
        // Renderers with keys A, B, A give Order A, B, with two members under A. The map itself
        // sorts by pointer, which says nothing about scene order.
        if (batch.empty()) batches.Order.push_back(key);
        batch.push_back(renderer);
    }
    return batches;
}

void DrawSky(const PassContext& context) {
    glEnable(GL_DEPTH_TEST);
    // At the far plane the sky's depth equals that of a buffer cleared to the far value, which
    // GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(context.Programs.Sky.Id);
    glBindVertexArray(context.Programs.SkyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++context.Stats.DrawCalls;
    ++context.Stats.Triangles;
}

void DrawMeshes(const PassContext& context, const Batches& batches, const Matrix4& viewProjection,
                const Vector3& light) {
    const GlProgram* program = nullptr;
    // Switches program only when it differs from the last one used. glUniform calls write to the
    // current program, so glUseProgram comes first, and the matrix and light are set again at each
    // switch.
    auto use = [&](const GlProgram& next) {
        if (&next == program) return;
        program = &next;
        glUseProgram(next.Id);
        SetMatrix(next.ViewProj, viewProjection);
        glUniform3fv(next.Light, 1, &light[0]);
    };
    std::vector<Matrix4> models;
    for (const auto& key : batches.Order) {
        if (IsText(key)) continue;
        const auto& batch = batches.Members.at(key);
        // A batch is never empty, as MakeBatches creates it with its first renderer, and all its
        // members share this mesh.
        GpuMesh& gpu = context.Resources.Upload(batch.front()->SharedMesh);
        if (gpu.Count == 0) continue;
        ModelsOf(batch, models);
        // Stands in for a null material, giving the draw Material's default values.
        const Material fallback;
        const Material& material = key.second ? *key.second : fallback;
        const bool textured = material.Texture != nullptr;
        use(textured ? context.Programs.MeshTextured : context.Programs.Mesh);
        glUniform4f(program->Color, material.Color.r, material.Color.g, material.Color.b,
                    material.Alpha);
        glUniform1i(program->Unlit, material.Unlit ? 1 : 0);
        glUniform1i(program->Receive, batch.front()->ReceiveShadows ? 1 : 0);
        if (textured) {
            const GLuint texture = context.Resources.Texture(material.Texture, false);
            // The unit is chosen after the texture is fetched, because an upload works through
            // unit 0.
            glActiveTexture(GL_TEXTURE0 + GlPrograms::kTextureUnit);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform2f(program->Tiling, material.Tiling.x, material.Tiling.y);
            glActiveTexture(GL_TEXTURE0);
        }
        DrawInstances(context, gpu, models);
    }
}

void DrawTexts(const PassContext& context, const Batches& batches, const Matrix4& viewProjection) {
    bool any = false;
    for (const auto& key : batches.Order) any = any || IsText(key);
    if (!any) return;
    const GlProgram& program = context.Programs.Text;
    glEnable(GL_BLEND);
    // While counting, the blend function stays as the caller set it, and blending is still on when
    // the pass ends.
    if (!context.Counting) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Text lies a hair in front of its plate; far off that gap is below the depth buffer's
    // resolution, and the plate would cover parts of the glyphs. Pull the text towards the camera
    // by a few depth steps, whatever the distance.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // GL adds factor times depth slope plus units times the smallest resolvable depth step. Text
    // squarely facing the camera has slope 0 and moves 4 steps nearer; tilted text moves further.
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(program.Id);
    SetMatrix(program.ViewProj, viewProjection);
    std::vector<Matrix4> models;
    for (const auto& key : batches.Order) {
        if (!IsText(key)) continue;
        const auto& batch = batches.Members.at(key);
        GpuMesh& gpu = context.Resources.Upload(batch.front()->SharedMesh);
        if (gpu.Count == 0) continue;
        // IsText has already ruled out a null material, so no fallback is needed here.
        const Material& material = *key.second;
        const GLuint atlas = context.Resources.FontAtlas(material.Font);
        ModelsOf(batch, models);
        glActiveTexture(GL_TEXTURE0 + GlPrograms::kAtlasUnit);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glUniform4f(program.Color, material.Color.r, material.Color.g, material.Color.b,
                    material.Alpha);
        glUniform3fv(program.Outline, 1, &material.OutlineColor[0]);
        DrawInstances(context, gpu, models);
    }
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    if (!context.Counting) glDisable(GL_BLEND);
}

}  // namespace golfview::platform::passes
