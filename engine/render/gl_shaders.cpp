#include "engine/render/gl_shaders.h"

namespace engine::render::detail {

// One shader source set; the prefix picks desktop GL 3.3 or ES 3.0.
// Lit meshes. One source compiled per feature set (the defines the renderer puts in front):
// a software rasteriser runs both sides of every branch, so features a draw does not use
// must not be in its shader. Ambient light and the sun are taken per vertex (exact on flat
// faces, which most of the city is); with a shadow map the sun's share is masked per pixel;
// point lights, when there are any, are per pixel. Fog uses the true distance to the camera
// per pixel. A texel's alpha below 1 marks light the surface gives off (lit windows): that
// part shows its own colour whatever the lighting and carries farther through the fog.
const char* const kLitVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_camera_pos;
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
#define LIGHT_PER_PIXEL (!UNLIT && (TEXTURED || SHADOW || POINTS > 0))
out vec4 v_color;
#if TEXTURED
out vec2 v_uv;
#endif
#if FOG || POINTS > 0 || SHADOW
out vec3 v_eye;  // world position relative to the camera; linear, so it interpolates exactly
#endif
#if LIGHT_PER_PIXEL
out vec3 v_light;
#endif
#if POINTS > 0
out vec3 v_normal;
#endif
#if SHADOW
uniform mat4 u_shadow_matrix;  // world to shadow-map texture space and depth, all 0 to 1
uniform float u_shadow_offset; // metres along the normal, against self-shadowing
out vec3 v_sun;
out vec3 v_shadow;
#endif
void main() {
    // Every draw is already in world space with the material colour applied (the static cells
    // and the moving meshes, merged each frame).
    vec4 w = vec4(a_pos, 1.0);
    vec4 c = a_color;
#if !UNLIT
    vec3 n = a_normal;
    vec3 light = u_ambient;
    float lambert = max(dot(n, -u_sun_dir), 0.0);
#if SHADOW
    v_sun = u_sun_color * lambert;
    v_shadow = (u_shadow_matrix * vec4(w.xyz + n * u_shadow_offset, 1.0)).xyz;
#else
    light += u_sun_color * lambert;
#endif
#if POINTS > 0
    v_normal = n;
#endif
#if LIGHT_PER_PIXEL
    v_light = light;
#else
    c.rgb *= light;
#endif
#endif
    v_color = c;
#if TEXTURED
    v_uv = a_uv;
#endif
#if FOG || POINTS > 0 || SHADOW
    v_eye = w.xyz - u_camera_pos;
#endif
    gl_Position = u_view_proj * w;
}
)";
const char* const kLitFs = R"(
#define LIGHT_PER_PIXEL (!UNLIT && (TEXTURED || SHADOW || POINTS > 0))
in vec4 v_color;
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
#if FOG || POINTS > 0 || SHADOW
in vec3 v_eye;
#endif
#if LIGHT_PER_PIXEL
in vec3 v_light;
#endif
#if POINTS > 0
in vec3 v_normal;
uniform vec3 u_camera_pos;
uniform vec4 u_point_pos[POINTS];  // xyz, 1 / range
uniform vec3 u_point_color[POINTS];
#endif
#if SHADOW
in vec3 v_sun;
in vec3 v_shadow;
uniform highp sampler2DShadow u_shadow_map;
uniform vec4 u_shadow_params;  // texel size, fade start, 1 / fade length
// 1 where the sun reaches this point. Each lookup compares 2 x 2 texels and blends them; four
// of them a texel apart soften the edge further so it does not crawl as the view moves. No
// branches (a software rasteriser pays for both sides): the map covers the whole fade range,
// and its clamped edge only shows beyond it.
float sunlit() {
    vec3 p = v_shadow;
#if SHADOW_TAPS >= 4
    float d = u_shadow_params.x;
    float s = 0.25 * (texture(u_shadow_map, vec3(p.xy + vec2(-d, -d), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(d, -d), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(-d, d), p.z)) +
                      texture(u_shadow_map, vec3(p.xy + vec2(d, d), p.z)));
#else
    float s = texture(u_shadow_map, p);
#endif
    // Fades out toward the map's far edge instead of ending in a line.
    float fade = clamp((length(v_eye) - u_shadow_params.y) * u_shadow_params.z, 0.0, 1.0);
    return mix(s, 1.0, fade);
}
#endif
uniform vec4 u_fog;  // start, end, 1 / (end - start)
uniform vec3 u_fog_color;
out vec4 frag;
void main() {
    vec4 c = v_color;
#if TEXTURED
    vec4 t = texture(u_tex, v_uv);
    c.rgb *= t.rgb;
    float glow = 1.0 - t.a;
#endif
#if LIGHT_PER_PIXEL
    vec3 light = v_light;
#if SHADOW
    light += v_sun * sunlit();
#endif
#if POINTS > 0
    vec3 n = normalize(v_normal);
    vec3 world = u_camera_pos + v_eye;
    for (int i = 0; i < POINTS; ++i) {
        vec3 d = u_point_pos[i].xyz - world;
        float d2 = max(dot(d, d), 1e-8);
        float inv = inversesqrt(d2);  // 1 / distance
        float att = clamp(1.0 - d2 * inv * u_point_pos[i].w, 0.0, 1.0);
        light += u_point_color[i] * (max(dot(n, d), 0.0) * inv * att * att);
    }
#endif
    vec3 rgb = c.rgb * light;
#else
    vec3 rgb = c.rgb;
#endif
#if TEXTURED && !UNLIT
    rgb = mix(rgb, t.rgb, glow);
#endif
#if FOG
    float f = clamp((u_fog.y - length(v_eye)) * u_fog.z, 0.0, 1.0);
#if TEXTURED
    f = max(f, glow * 0.8);
#endif
    rgb = mix(u_fog_color, rgb, f);
#endif
    frag = vec4(rgb, v_color.a);
}
)";
// Depth of shadow casters as the sun sees them, from world-space positions.
const char* const kShadowVs = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_proj;
void main() {
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";
const char* const kShadowFs = R"(
void main() {}
)";
// The sky behind everything: a gradient from the horizon (the fog's colour, so the far city
// melts into it) to the zenith, with a glow around the sun. One triangle covers the screen.
const char* const kSkyVs = R"(
uniform vec3 u_right;    // camera axes scaled to the view's half extents one metre ahead
uniform vec3 u_up;
uniform vec3 u_forward;
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_dir = u_forward + u_right * p.x + u_up * p.y;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* const kSkyFs = R"(
in vec3 v_dir;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 frag;
void main() {
    vec3 d = normalize(v_dir);
    float h = clamp(d.y, 0.0, 1.0);
    vec3 rgb = mix(u_horizon, u_zenith, sqrt(h));
    float s = max(dot(d, -u_sun_dir), 0.0);
    rgb += u_sun_color * (0.25 * pow(s, 12.0) + 0.6 * pow(s, 400.0));
    frag = vec4(rgb, 1.0);
}
)";
// Effects and debug lines: world-space positions with colour; `a_uv.x` < 0 means a hard line,
// otherwise the quad is a soft round particle.
const char* const kFxVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";
const char* const kFxFs = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() {
    float a = 1.0;
    if (v_uv.x >= 0.0) {
        vec2 d = v_uv * 2.0 - 1.0;
        a = clamp(1.0 - dot(d, d), 0.0, 1.0);
    }
    frag = vec4(v_color.rgb, v_color.a * a);
}
)";
const char* const kUiVs = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    // ImGui's pixels run top-down.
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";
const char* const kUiFs = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 frag;
void main() { frag = v_color * texture(u_tex, v_uv); }
)";

}  // namespace engine::render::detail
