// Shadow lookup shared by the lit shaders: four filtered samples of the light's depth map, half a
// texel off the point each way, cover the same three texels a side as a 3 x 3 kernel of nine.
// Ground so far away that a texel of the map is smaller than a pixel takes one filtered sample
// (GV_ONE_TAP); ground no caster's shadow reaches takes none (GV_UNSHADOWED). The point in the
// map comes from the vertex shader (vLightPos): the sun's projection is orthographic, so it
// interpolates exactly, and no fragment pays for the matrix product.

#ifdef GV_UNSHADOWED
// Ground no caster's shadow can reach: what the lookup would answer there.
float Lit(float bias) { return 1.0; }
#else
uniform highp sampler2DShadow uShadowMap;
in vec3 vLightPos;
uniform int uShadows;
float Lit(float bias) {
    if (uShadows == 0) return 1.0;
    vec3 q = vLightPos;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    vec2 h = 0.5 * texel;
    float z = q.z - bias;
#ifdef GV_ONE_TAP
    return texture(uShadowMap, vec3(q.xy, z));
#endif
    float sum = texture(uShadowMap, vec3(q.xy + vec2(-h.x, -h.y), z)) +
                texture(uShadowMap, vec3(q.xy + vec2(h.x, -h.y), z)) +
                texture(uShadowMap, vec3(q.xy + vec2(-h.x, h.y), z)) +
                texture(uShadowMap, vec3(q.xy + vec2(h.x, h.y), z));
    return sum * 0.25;
}
#endif
