#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vLightPos;  // the point in the sun's depth map, 0 to 1
out vec3 vWorld;
out vec2 vUv;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vec4 lp = uLightViewProj * world;
    vLightPos = lp.xyz / lp.w * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
