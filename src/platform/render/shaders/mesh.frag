#version 300 es
precision highp float;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform int uUnlit;
uniform int uReceive;
#ifdef GV_TEXTURED
uniform sampler2D uTexture;
uniform vec2 uTiling;
#endif
uniform vec3 uLight;
out vec4 fragColor;
#include "shadow.glsl"

void main() {
    vec4 color = uColor;
#ifdef GV_TEXTURED
    // Its own program: a software rasterizer would run the fetch behind a branch anyway.
    color *= texture(uTexture, vUv * uTiling);
#endif
    if (uUnlit == 1) { fragColor = color; return; }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    float shade = uReceive == 1 ? Lit(0.002) : 1.0;
    float diffuse = abs(dot(n, -uLight)) * shade;
    fragColor = vec4(color.rgb * (0.45 + 0.65 * diffuse), color.a);
}
