#version 300 es
precision highp float;
in vec3 vWorld;
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
uniform vec3 uOutline;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d), 0.001) * 0.75;
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = smoothstep(0.32 - w, 0.32 + w, d);
    float alpha = edge * uColor.a;
    if (alpha < 0.01) discard;
    fragColor = vec4(mix(uOutline, uColor.rgb, fill), alpha);
}
