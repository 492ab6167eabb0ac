#include "engine/render/renderer.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/render/backend.h"
#include "engine/render/gl.h"
#include "engine/render/registry.h"
#include "engine/render/window.h"

namespace engine::render {

namespace {

RenderStats g_stats;
bool g_has_gpu = false;

// One shader source set; the prefix picks desktop GL 3.3 or ES 3.0.
// Lit meshes. One source compiled per feature set (the defines the renderer puts in front):
// a software rasteriser runs both sides of every branch, so features a draw does not use
// must not be in its shader. The sun and ambient light are taken per vertex (exact on flat
// faces, which most of the city is); point lights, when there are any, per pixel. Fog uses
// the true distance to the camera per pixel.
const char* kLitVs = R"(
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
const char* kLitFs = R"(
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
const char* kFxVs = R"(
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
const char* kFxFs = R"(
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
const char* kUiVs = R"(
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
const char* kUiFs = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 frag;
void main() { frag = v_color * texture(u_tex, v_uv); }
)";

struct FxVertex {
    Vec3 pos;
    Vec2 uv;
    Color color;
};

struct Instance {
    float m[16];
    Color color;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
};

class NullRenderer : public System {
public:
    void render() override {
        g_stats = {};
        detail::debug_lines() = {};
    }
    int order() const override { return 1000; }
};

class GlRenderer : public System {
public:
    explicit GlRenderer(Window* w) : window_(w) {
        const char* prefix = w->gles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                       : "#version 330 core\n";
        prefix_ = prefix;
        fx_ = program(prefix, kFxVs, kFxFs);
        ui_ = program(prefix, kUiVs, kUiFs);
        glGenBuffers(1, &instance_vbo_);
        glGenVertexArrays(1, &fx_vao_);
        glGenBuffers(1, &fx_vbo_);
        glBindVertexArray(fx_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, fx_vbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, color)));
        glGenVertexArrays(1, &ui_vao_);
        glGenBuffers(1, &ui_vbo_);
        glGenBuffers(1, &ui_ibo_);
        glBindVertexArray(ui_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);
        window_->set_frame_reader([this](int& fw, int& fh, std::vector<std::uint8_t>& px) { return read_frame(fw, fh, px); });
        g_has_gpu = true;
        last_ = std::chrono::steady_clock::now();
    }
    ~GlRenderer() override {
        g_has_gpu = false;
        if (window_) window_->set_frame_reader(nullptr);
        SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
        for (auto& [id, m] : meshes_) free_mesh(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
        for (auto& [key, p] : lit_programs_) glDeleteProgram(p.id);
        glDeleteProgram(fx_);
        glDeleteProgram(ui_);
        GLuint bufs[] = {instance_vbo_, fx_vbo_, ui_vbo_, ui_ibo_};
        glDeleteBuffers(4, bufs);
        GLuint vaos[] = {fx_vao_, ui_vao_};
        glDeleteVertexArrays(2, vaos);
        if (fbo_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &color_rb_);
            glDeleteRenderbuffers(1, &depth_rb_);
        }
    }
    int order() const override { return 1000; }

    void render() override {
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
        for (std::uint64_t id : detail::take_destroyed_meshes()) {
            auto it = meshes_.find(id);
            if (it != meshes_.end()) {
                free_mesh(it->second);
                meshes_.erase(it);
            }
        }
        stats_ = {};
        int w = window_->width(), h = window_->height();
        set_screen_size(w, h);
        ensure_target(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (Camera* cam : Camera::all_enabled()) draw_camera(*cam);
        detail::debug_lines() = {};
        draw_ui(w, h, dt);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        window_->swap();
        frame_w_ = w;
        frame_h_ = h;
        g_stats = stats_;
    }

private:
    static GLuint shader(GLenum kind, const char* prefix, const char* src) {
        GLuint s = glCreateShader(kind);
        const char* parts[] = {prefix, src};
        glShaderSource(s, 2, parts, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[2048];
            glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
            log::warning(std::string("shader compile failed: ") + buf);
        }
        return s;
    }
    static GLuint program(const char* prefix, const char* vs, const char* fs) {
        GLuint p = glCreateProgram();
        GLuint a = shader(GL_VERTEX_SHADER, prefix, vs), b = shader(GL_FRAGMENT_SHADER, prefix, fs);
        glAttachShader(p, a);
        glAttachShader(p, b);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[2048];
            glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
            log::warning(std::string("shader link failed: ") + buf);
        }
        glDeleteShader(a);
        glDeleteShader(b);
        return p;
    }

    void ensure_target(int w, int h) {
        if (fbo_ && w == fbo_w_ && h == fbo_h_) return;
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &color_rb_);
            glGenRenderbuffers(1, &depth_rb_);
        }
        // Drawing goes to an offscreen target so a screenshot can read the presented frame
        // back at any time (and a hidden window still has defined pixels).
        glBindRenderbuffer(GL_RENDERBUFFER, color_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::warning("render target incomplete");
        fbo_w_ = w;
        fbo_h_ = h;
    }

    bool read_frame(int& w, int& h, std::vector<std::uint8_t>& px) {
        if (!fbo_ || frame_w_ == 0) return false;
        SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
        w = frame_w_;
        h = frame_h_;
        px.assign(static_cast<std::size_t>(w) * h * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return true;
    }

    // Mesh vertex attributes 0-3 from the bound array buffer.
    static void set_vertex_layout() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    }

    static void free_mesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }

    GpuMesh& gpu_mesh(const Mesh& mesh) {
        GpuMesh& g = meshes_[mesh.id()];
        if (g.version == mesh.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            set_vertex_layout();
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
            for (int i = 0; i < 4; ++i) {
                glEnableVertexAttribArray(4 + i);
                glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(float) * 4 * i));
                glVertexAttribDivisor(4 + i, 1);
            }
            glEnableVertexAttribArray(8);
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
            glVertexAttribDivisor(8, 1);
        } else {
            glBindVertexArray(g.vao);
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh.indices.size());
        g.version = mesh.version();
        return g;
    }

    GLuint gpu_texture(const Texture* t) {
        if (!t) t = textures::white();
        GpuTexture& g = textures_[t->id()];
        if (g.version == t->version()) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.version = t->version();
        return g.tex;
    }

    struct Bucket {
        const Mesh* mesh = nullptr;
        const Texture* texture = nullptr;
        bool unlit = false;
        std::vector<std::pair<float, Instance>> instances;  // with the distance, for ordering
        std::vector<const MeshRenderer*> owners;  // only while a draw log is set
    };
    struct Cell {
        float distance;
        const detail::StaticBatch* batch;
        const Mesh* mesh;
    };

    static float distance_to_box(Vec3 p, const Bounds& b) {
        Vec3 q{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
        return (p - q).magnitude();
    }
    // Same box as MeshRenderer::world_bounds, from the model matrix already at hand.
    static Bounds world_bounds(const Mesh& mesh, const Matrix4& m) {
        const Bounds& b = mesh.bounds();
        Vec3 c = m.multiply_point3x4(b.center());
        Vec3 e = b.extents();
        Vec3 r{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
               std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
               std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
        return {c - r, c + r};
    }

    // Everything the lit shaders read that stays the same through one camera's pass.
    struct LightState {
        float ambient[3], sun_dir[3], sun_color[3], camera_pos[3], fog[4], fog_color[3];
        float point_pos[16], point_color[12];
        int points = 0;
        float view_proj[16];
    };
    struct LitProgram {
        GLuint id = 0;
        GLint view_proj, camera_pos, ambient, sun_dir, sun_color, point_pos, point_color, fog, fog_color, tex;
        std::uint64_t pass = 0;  // the camera pass whose uniforms it holds
    };

    void set_lighting(const Camera& cam, const Matrix4& vp) {
        const Environment& env = environment();
        LightState& L = light_;
        L = {};
        ++pass_;
        L.ambient[0] = env.ambient.r; L.ambient[1] = env.ambient.g; L.ambient[2] = env.ambient.b;
        const Light* sun = nullptr;
        std::vector<const Light*> points;
        Vec3 cp = cam.transform().position();
        for (const Light* l : detail::live_lights().items()) {
            if (l->light_type == LightType::Directional) {
                if (!sun || l->intensity > sun->intensity) sun = l;
            } else {
                points.push_back(l);
            }
        }
        std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
            return (a->transform().position() - cp).sqr_magnitude() < (b->transform().position() - cp).sqr_magnitude();
        });
        Vec3 d = sun ? sun->transform().forward() : Vec3{0, -1, 0};
        L.sun_dir[0] = d.x; L.sun_dir[1] = d.y; L.sun_dir[2] = d.z;
        if (sun) {
            L.sun_color[0] = sun->color.r * sun->intensity;
            L.sun_color[1] = sun->color.g * sun->intensity;
            L.sun_color[2] = sun->color.b * sun->intensity;
        }
        L.points = std::min<int>(4, static_cast<int>(points.size()));
        for (int i = 0; i < L.points; ++i) {
            Vec3 p = points[i]->transform().position();
            L.point_pos[i * 4] = p.x; L.point_pos[i * 4 + 1] = p.y; L.point_pos[i * 4 + 2] = p.z;
            L.point_pos[i * 4 + 3] = std::max(points[i]->range, 1e-3f);
            L.point_color[i * 3] = points[i]->color.r * points[i]->intensity;
            L.point_color[i * 3 + 1] = points[i]->color.g * points[i]->intensity;
            L.point_color[i * 3 + 2] = points[i]->color.b * points[i]->intensity;
        }
        L.camera_pos[0] = cp.x; L.camera_pos[1] = cp.y; L.camera_pos[2] = cp.z;
        L.fog[0] = env.fog_start; L.fog[1] = env.fog_end; L.fog[2] = 1.0f / std::max(env.fog_end - env.fog_start, 1e-3f);
        L.fog_color[0] = env.fog_color.r; L.fog_color[1] = env.fog_color.g; L.fog_color[2] = env.fog_color.b;
        std::memcpy(L.view_proj, vp.m, sizeof L.view_proj);
        fog_on_ = env.fog;
    }

    LitProgram& lit_program(bool pre, bool textured, bool unlit, bool fog, int points) {
        if (unlit) points = 0;
        int key = (textured ? 1 : 0) | (unlit ? 2 : 0) | (fog ? 4 : 0) | (pre ? 8 : 0) | (points << 4);
        LitProgram& p = lit_programs_[key];
        if (!p.id) {
            std::string defs = prefix_ + "#define PRE " + (pre ? "1" : "0") + "\n#define TEXTURED " + (textured ? "1" : "0") + "\n#define UNLIT " + (unlit ? "1" : "0") +
                               "\n#define FOG " + (fog ? "1" : "0") + "\n#define POINTS " + std::to_string(points) + "\n";
            p.id = program(defs.c_str(), kLitVs, kLitFs);
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.view_proj = loc("u_view_proj");
            p.camera_pos = loc("u_camera_pos");
            p.ambient = loc("u_ambient");
            p.sun_dir = loc("u_sun_dir");
            p.sun_color = loc("u_sun_color");
            p.point_pos = loc("u_point_pos");
            p.point_color = loc("u_point_color");
            p.fog = loc("u_fog");
            p.fog_color = loc("u_fog_color");
            p.tex = loc("u_tex");
        }
        return p;
    }

    void use_lit(bool pre, bool textured, bool unlit) {
        LitProgram& p = lit_program(pre, textured, unlit, fog_on_, light_.points);
        glUseProgram(p.id);
        if (p.pass == pass_) return;
        p.pass = pass_;
        const LightState& L = light_;
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, L.view_proj);
        glUniform3fv(p.camera_pos, 1, L.camera_pos);
        glUniform3fv(p.ambient, 1, L.ambient);
        glUniform3fv(p.sun_dir, 1, L.sun_dir);
        glUniform3fv(p.sun_color, 1, L.sun_color);
        if (L.points > 0) {
            glUniform4fv(p.point_pos, L.points, L.point_pos);
            glUniform3fv(p.point_color, L.points, L.point_color);
        }
        glUniform4fv(p.fog, 1, L.fog);
        glUniform3fv(p.fog_color, 1, L.fog_color);
        glUniform1i(p.tex, 0);
    }

    void bind_texture(const Texture* tex) {
        if (!tex) return;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpu_texture(tex));
    }

    void draw_instances(const Mesh& mesh, const Texture* tex, bool unlit, const Instance* data, std::size_t count) {
        GpuMesh& g = gpu_mesh(mesh);
        use_lit(false, tex != nullptr, unlit);
        bind_texture(tex);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Instance)), data, GL_STREAM_DRAW);
        glBindVertexArray(g.vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats_.draw_calls;
        stats_.triangles += static_cast<int>(g.count / 3 * count);
    }

    // A mesh already in world space (a static cell): its buffers were uploaded once.
    void draw_merged(const Mesh& mesh, const Texture* tex, bool unlit) {
        GpuMesh& g = gpu_mesh(mesh);
        use_lit(true, tex != nullptr, unlit);
        bind_texture(tex);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        stats_.triangles += static_cast<int>(g.count / 3);
    }

    static void log_draw(detail::DrawKind kind, int instances = 1, std::vector<const MeshRenderer*> owners = {},
                         const detail::StaticBatch* batch = nullptr) {
        if (auto* log = detail::draw_log()) log->push_back({kind, instances, std::move(owners), batch});
    }

    void draw_camera(Camera& cam) {
        if (cam.clear_flags == CameraClear::Color) {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear_flags == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        Matrix4 vp = cam.view_projection();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes wind with cross(b - a, c - a) along the outward normal in our left-handed
        // world, which lands clockwise on the screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        set_lighting(cam, vp);

        const Environment& env = environment();
        const Vec3 cam_pos = cam.transform().position();
        // Half the view height one metre ahead: screen fractions and LOD distances scale by it.
        const float tan_half = std::tan(cam.field_of_view * 0.5f * kPi / 180.0f);
        // Wholly fogged objects would draw as flat fog colour; they are skipped, so a camera
        // whose background is the fog colour shows the same picture for less work.
        const float fog_cull = env.fog && env.fog_end > env.fog_start ? env.fog_end : -1.0f;

        // Static cells first and nearest first, so the depth test rejects hidden pixels of
        // everything drawn after them before they are shaded.
        auto& batches = detail::static_batches();
        batches.erase(std::remove_if(batches.begin(), batches.end(), [](const detail::StaticBatch& s) { return !s.root; }), batches.end());
        cells_.clear();
        for (const detail::StaticBatch& s : batches) {
            if (s.levels.empty() || !s.root->active_in_hierarchy() || !(cam.culling_mask & layers::bit(s.root->layer()))) continue;
            if (!box_in_frustum(vp, s.bounds)) continue;
            float d = distance_to_box(cam_pos, s.bounds);
            if (fog_cull >= 0 && d > fog_cull) continue;
            std::size_t level = 0;
            while (level + 1 < s.levels.size() && s.levels[level + 1].min_half_view <= d * tan_half) ++level;
            cells_.push_back({d, &s, s.levels[level].mesh.get()});
        }
        std::sort(cells_.begin(), cells_.end(), [](const Cell& x, const Cell& y) { return x.distance < y.distance; });
        for (const Cell& c : cells_) {
            draw_merged(*c.mesh, textures::find(c.batch->texture), false);
            ++stats_.static_batches_drawn;
            log_draw(detail::DrawKind::StaticCell, 1, {}, c.batch);
        }
        // Rasterising what is binned so far overlaps with building the rest of the frame.
        if (!cells_.empty()) glFlush();

        const bool logging = detail::draw_log() != nullptr;
        for (auto& [k, b] : buckets_) {
            b.instances.clear();
            b.owners.clear();
        }
        for (MeshRenderer* r : detail::live_mesh_renderers().items()) {
            if (!r->mesh || r->batched() || r->mesh->indices.empty()) continue;
            if (!(cam.culling_mask & layers::bit(r->game_object()->layer()))) continue;
            const Transform& tr = r->transform();
            Matrix4 m = Matrix4::trs(tr.position(), tr.rotation(), tr.lossy_scale());
            Bounds wb = world_bounds(*r->mesh, m);
            if (!box_in_frustum(vp, wb)) {
                ++stats_.renderers_culled;
                continue;
            }
            float d = distance_to_box(cam_pos, wb);
            if (fog_cull >= 0 && d > fog_cull) {
                ++stats_.renderers_fogged;
                continue;
            }
            ++stats_.renderers_visible;
            float centre_d = std::max((wb.center() - cam_pos).magnitude(), cam.near_clip_plane);
            const Mesh& mesh = r->mesh->lod_for(wb.extents().magnitude() / (centre_d * tan_half));
            const Texture* tex = r->material.main_texture();
            BucketKey key{mesh.id(), tex ? tex->id() : 0, r->material.unlit};
            Bucket& b = buckets_[key];
            b.mesh = &mesh;
            b.texture = tex;
            b.unlit = r->material.unlit;
            b.instances.push_back({centre_d, {}});
            Instance& inst = b.instances.back().second;
            std::memcpy(inst.m, m.m, sizeof inst.m);
            inst.color = r->material.color;
            if (logging) b.owners.push_back(r);
        }
        for (auto& [k, b] : buckets_) {
            if (b.instances.empty()) continue;
            std::sort(b.instances.begin(), b.instances.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            sorted_.clear();
            for (const auto& [d, inst] : b.instances) sorted_.push_back(inst);
            draw_instances(*b.mesh, b.texture, b.unlit, sorted_.data(), sorted_.size());
            log_draw(detail::DrawKind::Meshes, static_cast<int>(sorted_.size()), b.owners);
        }
        glDisable(GL_CULL_FACE);
        draw_effects(cam, vp);
    }

    void push_quad(Vec3 c, Vec3 right, Vec3 up, Color col, bool soft) {
        Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
        Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) fx_verts_.push_back({p[i], soft ? uv[i] : Vec2{-1, 0}, col});
    }

    void flush_fx(GLenum mode, bool additive) {
        if (fx_verts_.empty()) return;
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(fx_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, fx_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fx_verts_.size() * sizeof(FxVertex)), fx_verts_.data(), GL_STREAM_DRAW);
        glDrawArrays(mode, 0, static_cast<GLsizei>(fx_verts_.size()));
        ++stats_.draw_calls;
        log_draw(mode == GL_LINES ? detail::DrawKind::Lines : detail::DrawKind::Effects);
        fx_verts_.clear();
    }

    void draw_effects(Camera& cam, const Matrix4& vp) {
        glUseProgram(fx_);
        glUniformMatrix4fv(glGetUniformLocation(fx_, "u_view_proj"), 1, GL_FALSE, vp.m);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        Vec3 cam_right = cam.transform().right(), cam_up = cam.transform().up();
        Vec3 cam_pos = cam.transform().position();
        for (int pass = 0; pass < 2; ++pass) {
            bool additive = pass == 1;
            for (ParticleSystem* ps : detail::live_particle_systems().items()) {
                if ((ps->settings.blend == ParticleBlend::Additive) != additive) continue;
                const Transform& tr = ps->transform();
                for (const Particle& p : ps->particles()) {
                    Vec3 pos = ps->settings.world_space ? p.position : tr.transform_point(p.position);
                    float s = p.size * 0.5f;
                    push_quad(pos, cam_right * s, cam_up * s, p.color, true);
                }
            }
            for (LineRenderer* lr : detail::live_line_renderers().items()) {
                if (lr->additive != additive) continue;
                std::vector<Vec3> pts = lr->world_points();
                int n = static_cast<int>(pts.size());
                for (int i = 0; i + 1 < n; ++i) {
                    float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
                    Vec3 a = pts[i], b = pts[i + 1];
                    Vec3 side = cross(b - a, cam_pos - a).normalized();
                    float w0 = (lr->start_width + (lr->end_width - lr->start_width) * t0) * 0.5f;
                    float w1 = (lr->start_width + (lr->end_width - lr->start_width) * t1) * 0.5f;
                    auto lerpc = [&](float t) {
                        const Color &x = lr->start_color, &y = lr->end_color;
                        return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
                    };
                    Color c0 = lerpc(t0), c1 = lerpc(t1);
                    FxVertex q[4] = {{a - side * w0, {-1, 0}, c0}, {a + side * w0, {-1, 0}, c0},
                                     {b + side * w1, {-1, 0}, c1}, {b - side * w1, {-1, 0}, c1}};
                    int order[6] = {0, 1, 2, 0, 2, 3};
                    for (int k : order) fx_verts_.push_back(q[k]);
                }
            }
            flush_fx(GL_TRIANGLES, additive);
        }
        const auto& dl = detail::debug_lines();
        for (std::size_t i = 0; i + 1 < dl.points.size(); i += 2) {
            fx_verts_.push_back({dl.points[i], {-1, 0}, dl.colors[i / 2]});
            fx_verts_.push_back({dl.points[i + 1], {-1, 0}, dl.colors[i / 2]});
        }
        glDisable(GL_DEPTH_TEST);
        flush_fx(GL_LINES, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void draw_ui(int w, int h, float dt) {
        const auto& build = detail::overlay_builder();
        if (!build) return;
        ImDrawData* dd = build(w, h, dt);
        if (!dd || dd->CmdListsCount == 0) return;
        ImGuiIO& io = ImGui::GetIO();
        if (!font_tex_ || font_tex_ != reinterpret_cast<std::uintptr_t>(io.Fonts->TexID)) upload_font_atlas(io);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(ui_);
        glUniform2f(glGetUniformLocation(ui_, "u_screen"), static_cast<float>(w), static_cast<float>(h));
        glUniform1i(glGetUniformLocation(ui_, "u_tex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(ui_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
        for (int n = 0; n < dd->CmdListsCount; ++n) {
            const ImDrawList* cl = dd->CmdLists[n];
            glBufferData(GL_ARRAY_BUFFER, cl->VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)), cl->VtxBuffer.Data, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, cl->IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)), cl->IdxBuffer.Data, GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : cl->CmdBuffer) {
                if (cmd.UserCallback || cmd.ElemCount == 0) continue;
                ImVec4 c = cmd.ClipRect;
                if (c.z <= c.x || c.w <= c.y) continue;
                glScissor(static_cast<int>(c.x), static_cast<int>(h - c.w), static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y));
                glBindTexture(GL_TEXTURE_2D, ui_texture(cmd.TextureId));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
                ++stats_.draw_calls;
                ++stats_.ui_draw_calls;
                log_draw(detail::DrawKind::Ui);
            }
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    // Texture ids in the UI draw lists: the font atlas, or an engine Texture pointer.
    GLuint ui_texture(ImTextureID id) {
        if (reinterpret_cast<std::uintptr_t>(id) == font_tex_) return font_gl_;
        if (!id) return gpu_texture(nullptr);
        return gpu_texture(static_cast<const Texture*>(id));
    }

    void upload_font_atlas(ImGuiIO& io) {
        unsigned char* px = nullptr;
        int fw = 0, fh = 0;
        io.Fonts->GetTexDataAsRGBA32(&px, &fw, &fh);
        if (!font_gl_) glGenTextures(1, &font_gl_);
        glBindTexture(GL_TEXTURE_2D, font_gl_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The atlas id is a tag the UI module set; the GL name stays ours.
        if (!io.Fonts->TexID) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
        font_tex_ = reinterpret_cast<std::uintptr_t>(io.Fonts->TexID);
    }

    struct BucketKey {
        std::uint64_t mesh, tex;
        bool unlit;
        bool operator==(const BucketKey&) const = default;
    };
    struct BucketHash {
        std::size_t operator()(const BucketKey& k) const { return std::hash<std::uint64_t>()(k.mesh * 1315423911u ^ k.tex * 2654435761u ^ k.unlit); }
    };

    Window* window_;
    GLuint fx_ = 0, ui_ = 0;
    std::string prefix_;
    std::unordered_map<int, LitProgram> lit_programs_;
    LightState light_;
    std::uint64_t pass_ = 0;
    bool fog_on_ = false;
    GLuint instance_vbo_ = 0, fx_vao_ = 0, fx_vbo_ = 0, ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
    GLuint fbo_ = 0, color_rb_ = 0, depth_rb_ = 0;
    int fbo_w_ = 0, fbo_h_ = 0, frame_w_ = 0, frame_h_ = 0;
    GLuint font_gl_ = 0;
    std::uintptr_t font_tex_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<BucketKey, Bucket, BucketHash> buckets_;
    std::vector<FxVertex> fx_verts_;
    std::vector<Cell> cells_;

    std::vector<Instance> sorted_;
    RenderStats stats_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

void install(Engine& engine, Window* window) {
    if (window)
        engine.system<GlRenderer>(window);
    else
        engine.system<NullRenderer>();
}

bool has_gpu() {
    Engine* e = Engine::current_or_null();
    return e && e->find_system<GlRenderer>() != nullptr && g_has_gpu;
}

const RenderStats& last_stats() { return g_stats; }

}  // namespace engine::render
