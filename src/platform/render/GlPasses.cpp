/*
 * Uploads matrix uniforms and draws one mesh many times in a single instanced call, adding what it
 * submitted to the frame's shared counts.
 */
#include "platform/render/GlPasses.h"

namespace golfview::platform::passes {

void SetMatrix(GLint location, const Matrix4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
}

void DrawInstances(const PassContext& context, const GpuMesh& gpu,
                   const std::vector<Matrix4>& models) {
    glBindVertexArray(gpu.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Matrix4)),
                 models.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.Count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(models.size()));
    ++context.Stats.DrawCalls;
    // Widened before the product, which could outgrow 32 bits: 300 indices over 50 instances add
    // 100 * 50 = 5000.
    context.Stats.Triangles +=
        static_cast<long long>(gpu.Count / 3) * static_cast<long long>(models.size());
}

}  // namespace golfview::platform::passes
