#version 300 es
precision highp float;
precision highp sampler2DArray;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uSplat0;
uniform sampler2D uSplat1;
uniform sampler2DArray uLayers;
uniform float uTile[7];
uniform vec3 uLight;
out vec4 fragColor;
#include "shadow.glsl"

void main() {
    vec4 a = texture(uSplat0, vUv);
    vec4 b = texture(uSplat1, vUv);
    float w[7] = float[7](a.r, a.g, a.b, a.a, b.r, b.g, b.b);
    // Only the two heaviest layers are fetched: a painted texel holds at most two, and the
    // filter blends a third in only where three regions meet. (A branch per layer would not
    // save the fetches: a software rasterizer runs both sides of it.)
    int first = 0;
    for (int i = 1; i < 7; ++i) first = w[i] > w[first] ? i : first;
    int second = first == 0 ? 1 : 0;
    for (int i = 0; i < 7; ++i) second = i != first && w[i] > w[second] ? i : second;
    // Neighbouring pixels may pick other layers: the gradients come from the position, not from
    // the layer's coordinates, so the mip level stays that of the ground.
    vec2 dx = dFdx(vWorld.xz);
    vec2 dy = dFdy(vWorld.xz);
    float t1 = uTile[first];
    float t2 = uTile[second];
    vec3 c1 = textureGrad(uLayers, vec3(vWorld.xz / t1, float(first)), dx / t1, dy / t1).rgb;
    vec3 c2 = textureGrad(uLayers, vec3(vWorld.xz / t2, float(second)), dx / t2, dy / t2).rgb;
    float total = w[first] + w[second];
    vec3 colour = (w[first] * c1 + w[second] * c2) / max(total, 0.0001);
    float diffuse = max(dot(normalize(vNormal), -uLight), 0.0) * Lit(vWorld, 0.0015);
    fragColor = vec4(colour * (0.5 + 0.6 * diffuse), 1.0);
}
