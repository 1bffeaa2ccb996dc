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
    vec3 colour = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 7; ++i) {
        colour += w[i] * texture(uLayers, vec3(vWorld.xz / uTile[i], float(i))).rgb;
        total += w[i];
    }
    colour /= max(total, 0.0001);
    float diffuse = max(dot(normalize(vNormal), -uLight), 0.0) * Lit(vWorld, 0.0015);
    fragColor = vec4(colour * (0.5 + 0.6 * diffuse), 1.0);
}
