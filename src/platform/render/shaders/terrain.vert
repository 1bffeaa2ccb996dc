#version 300 es
// A terrain sample: its column and row, its height and its normal.
layout(location = 0) in vec2 aSample;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aHeight;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec2 uSize;
uniform vec2 uStep;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec3 local = vec3(aSample.x * uStep.x, aHeight, aSample.y * uStep.y);
    vec4 world = uModel * vec4(local, 1.0);
    vWorld = world.xyz;
    vNormal = aNormal;
    vUv = local.xz / uSize;
    gl_Position = uViewProj * world;
}
