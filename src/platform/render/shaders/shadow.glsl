// Shadow lookup shared by the lit shaders: 3 x 3 filtered samples of the light's depth map.

uniform highp sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform int uShadows;
float Lit(vec3 world, float bias) {
    if (uShadows == 0) return 1.0;
    vec4 p = uLightViewProj * vec4(world, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(q.xy + vec2(x, y) * texel, q.z - bias));
    return sum / 9.0;
}
