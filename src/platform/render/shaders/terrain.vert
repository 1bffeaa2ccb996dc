#version 300 es
// A terrain sample: its height and its normal. Its chunk, column and row come from its index, as the chunk builder lays the vertices out: chunk
// after chunk row by row from the south-west, each a grid of 33 x 33, then a skirt copy of each
// edge (south, north, west, east), which stands at the edge vertex it hangs from.
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aHeight;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vLightPos;  // the point in the sun's depth map, 0 to 1
uniform vec2 uSize;
uniform vec2 uStep;
uniform int uColumns;     // the terrain's chunks a row
uniform int uLastSample;  // the terrain's last column and row
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
const int kSide = 33;
const int kChunkVertices = kSide * kSide + 4 * kSide;
void main() {
    int chunk = gl_VertexID / kChunkVertices;
    int i = gl_VertexID - chunk * kChunkVertices;
    if (i >= kSide * kSide) {
        int edge = (i - kSide * kSide) / kSide;
        int j = i - kSide * kSide - edge * kSide;
        i = edge == 0 ? j : edge == 1 ? (kSide - 1) * kSide + j : edge == 2 ? j * kSide : j * kSide + kSide - 1;
    }
    ivec2 first = ivec2(chunk % uColumns, chunk / uColumns) * (kSide - 1);
    ivec2 at = min(first + ivec2(i % kSide, i / kSide), ivec2(uLastSample));
    vec3 local = vec3(float(at.x) * uStep.x, aHeight, float(at.y) * uStep.y);
    vec4 world = uModel * vec4(local, 1.0);
    vWorld = world.xyz;
    vNormal = aNormal;
    vUv = local.xz / uSize;
    vec4 lp = uLightViewProj * world;
    vLightPos = lp.xyz / lp.w * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
