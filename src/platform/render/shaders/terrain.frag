#version 300 es
precision highp float;
precision highp sampler2DArray;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uSplat0;
uniform sampler2D uSplat1;
uniform sampler2DArray uLayers;
uniform float uTile[GV_TERRAIN_LAYERS];  // GV_TERRAIN_LAYERS: defined as the program is built
uniform vec3 uLight;
out vec4 fragColor;
#include "shadow.glsl"

// The ground's colour under the sun.
vec4 Shaded(vec3 color) {
    float diffuse = max(dot(normalize(vNormal), -uLight), 0.0) * Lit(0.0015);
    return vec4(color * (0.5 + 0.6 * diffuse), 1.0);
}

#ifdef GV_SINGLE
// Ground of one layer: what the blend below gives where every other weight is zero.
uniform float uLayer;
uniform float uLayerTile;
void main() {
    vec2 dx = dFdx(vWorld.xz);
    vec2 dy = dFdy(vWorld.xz);
    vec3 color =
        textureGrad(uLayers, vec3(vWorld.xz / uLayerTile, uLayer), dx / uLayerTile,
                    dy / uLayerTile).rgb;
    fragColor = Shaded(color);
}
#elif defined(GV_PAIR)
// Ground of two layers of the first splat plane: their weights from one splat fetch, what the
// blend below gives where every other weight is zero.
uniform float uLayer;
uniform float uLayerTile;
uniform float uLayerB;
uniform float uLayerTileB;
uniform vec4 uPick;   // the first layer's channel of the plane
uniform vec4 uPickB;  // the second's
void main() {
    vec4 a = texture(uSplat0, vUv);
    float w1 = dot(a, uPick), w2 = dot(a, uPickB);
    vec2 dx = dFdx(vWorld.xz);
    vec2 dy = dFdy(vWorld.xz);
    vec3 c1 = textureGrad(uLayers, vec3(vWorld.xz / uLayerTile, uLayer), dx / uLayerTile,
                          dy / uLayerTile).rgb;
    vec3 c2 = textureGrad(uLayers, vec3(vWorld.xz / uLayerTileB, uLayerB), dx / uLayerTileB,
                          dy / uLayerTileB).rgb;
    fragColor = Shaded((w1 * c1 + w2 * c2) / max(w1 + w2, 0.0001));
}
#else
#if GV_TERRAIN_LAYERS > 8
#error "the splat map's two planes hold eight layers"
#endif
void main() {
    // Four layers a plane, one a channel.
    vec4 planes[2] = vec4[2](texture(uSplat0, vUv), texture(uSplat1, vUv));
    float w[GV_TERRAIN_LAYERS];
    for (int i = 0; i < GV_TERRAIN_LAYERS; ++i) w[i] = planes[i / 4][i % 4];
    // Only the two heaviest layers are fetched: a painted texel holds at most two, and the
    // filter blends a third in only where three regions meet. (A branch per layer would not
    // save the fetches: a software rasterizer runs both sides of it.) The loop unrolls, so no
    // array is indexed by a value that differs from pixel to pixel.
    float w1 = w[0], w2 = -1.0, t1 = uTile[0], t2 = uTile[0];
    float l1 = 0.0, l2 = 0.0;
    for (int i = 1; i < GV_TERRAIN_LAYERS; ++i) {
        bool best = w[i] > w1;
        bool next = !best && w[i] > w2;
        w2 = best ? w1 : (next ? w[i] : w2);
        t2 = best ? t1 : (next ? uTile[i] : t2);
        l2 = best ? l1 : (next ? float(i) : l2);
        w1 = best ? w[i] : w1;
        t1 = best ? uTile[i] : t1;
        l1 = best ? float(i) : l1;
    }
    w2 = max(w2, 0.0);
    // Neighbouring pixels may pick other layers: the gradients come from the position, not from
    // the layer's coordinates, so the mip level stays that of the ground.
    vec2 dx = dFdx(vWorld.xz);
    vec2 dy = dFdy(vWorld.xz);
    vec3 c1 = textureGrad(uLayers, vec3(vWorld.xz / t1, l1), dx / t1, dy / t1).rgb;
    vec3 c2 = textureGrad(uLayers, vec3(vWorld.xz / t2, l2), dx / t2, dy / t2).rgb;
    vec3 color = (w1 * c1 + w2 * c2) / max(w1 + w2, 0.0001);
    fragColor = Shaded(color);
}
#endif
