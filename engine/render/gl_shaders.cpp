#include "engine/render/gl_shaders.h"

namespace engine::render::detail {

// One shader source set; the prefix picks desktop GL 3.3 or ES 3.0.
// Lit meshes. One source compiled per feature set (the defines the renderer puts in front):
// a software rasteriser runs both sides of every branch, so features a draw does not use
// must not be in its shader. The sun and ambient light are taken per vertex (exact on flat
// faces, which most of the city is); point lights, when there are any, per pixel. Fog uses
// the true distance to the camera per pixel.
const char* const kLitVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
layout(location = 8) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_camera_pos;
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 v_color;
#if TEXTURED
out vec2 v_uv;
#endif
#if FOG || POINTS > 0
out vec3 v_eye;  // world position relative to the camera; linear, so it interpolates exactly
#endif
#if POINTS > 0
out vec3 v_normal;
out vec3 v_light;
#endif
void main() {
#if PRE
    // Already in world space with the material colour applied (merged batches).
    vec4 w = vec4(a_pos, 1.0);
    vec4 c = a_color;
#else
    mat4 model = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = model * vec4(a_pos, 1.0);
    vec4 c = a_color * i_color;
#endif
#if !UNLIT
#if PRE
    vec3 n = a_normal;
#else
    vec3 n = normalize(mat3(model) * a_normal);
#endif
    vec3 light = u_ambient + u_sun_color * max(dot(n, -u_sun_dir), 0.0);
#if POINTS > 0
    v_normal = n;
    v_light = light;
#else
    c.rgb *= light;
#endif
#endif
    v_color = c;
#if TEXTURED
    v_uv = a_uv;
#endif
#if FOG || POINTS > 0
    v_eye = w.xyz - u_camera_pos;
#endif
    gl_Position = u_view_proj * w;
}
)";
const char* const kLitFs = R"(
in vec4 v_color;
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
#if FOG || POINTS > 0
in vec3 v_eye;
#endif
#if POINTS > 0
in vec3 v_normal;
in vec3 v_light;
uniform vec3 u_camera_pos;
uniform vec4 u_point_pos[POINTS];  // xyz, range
uniform vec3 u_point_color[POINTS];
#endif
uniform vec4 u_fog;  // start, end, 1 / (end - start)
uniform vec3 u_fog_color;
out vec4 frag;
void main() {
    vec4 c = v_color;
#if TEXTURED
    c *= texture(u_tex, v_uv);
#endif
    vec3 rgb = c.rgb;
#if POINTS > 0
    vec3 n = normalize(v_normal);
    vec3 world = u_camera_pos + v_eye;
    vec3 light = v_light;
    for (int i = 0; i < POINTS; ++i) {
        vec3 d = u_point_pos[i].xyz - world;
        float dist = max(length(d), 1e-4);
        float att = clamp(1.0 - dist / u_point_pos[i].w, 0.0, 1.0);
        light += u_point_color[i] * max(dot(n, d / dist), 0.0) * att * att;
    }
    rgb *= light;
#endif
#if FOG
    float f = clamp((u_fog.y - length(v_eye)) * u_fog.z, 0.0, 1.0);
    rgb = mix(u_fog_color, rgb, f);
#endif
    frag = vec4(rgb, c.a);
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
