// Shadow lookup shared by the lit shaders: one filtered sample of the light's depth map, whose
// compare filter blends the four texels around the point and so softens an edge over a texel.
// Four such samples half a texel apart (a 3 x 3 kernel) looked the same on every hole within a
// few pixels and cost a seventh of a hole frame on a software rasterizer. Ground no caster's shadow
// reaches takes none (GV_UNSHADOWED). The point in the map comes from the vertex shader
// (vLightPos): the sun's projection is orthographic, so it interpolates exactly, and no fragment
// pays for the matrix product.

#ifdef GV_UNSHADOWED
// Ground no caster's shadow can reach: what the lookup would answer there.
float Lit(float bias) { return 1.0; }
#else
uniform highp sampler2DShadow uShadowMap;
in vec3 vLightPos;
uniform int uShadows;
// The part of the map that holds the square of ground that takes shadows (x0, y0, x1, y1).
uniform vec4 uShadowClip;
float Lit(float bias) {
    if (uShadows == 0) return 1.0;
    vec3 q = vLightPos;
    if (q.x <= uShadowClip.x || q.x >= uShadowClip.z || q.y <= uShadowClip.y ||
        q.y >= uShadowClip.w || q.z >= 1.0)
        return 1.0;
    return texture(uShadowMap, vec3(q.xy, q.z - bias));
}
#endif
