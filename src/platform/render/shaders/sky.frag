#version 300 es
precision mediump float;
in float vHeight;
out vec4 fragColor;
void main() {
    vec3 horizon = vec3(0.80, 0.88, 0.95);
    vec3 zenith = vec3(0.33, 0.56, 0.86);
    fragColor = vec4(mix(horizon, zenith, smoothstep(0.0, 1.0, vHeight)), 1.0);
}
