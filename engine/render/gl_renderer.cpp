// The GL backend's frame, its render target and the GPU copies of meshes, textures and shaders.
#include "engine/render/gl_renderer.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/window.h"

namespace engine::render::detail {

GlRenderer::GlRenderer(Window* w) : window_(w) {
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

GlRenderer::~GlRenderer() {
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

void GlRenderer::render() {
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

GLuint GlRenderer::shader(GLenum kind, const char* prefix, const char* src) {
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

GLuint GlRenderer::program(const char* prefix, const char* vs, const char* fs) {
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

void GlRenderer::ensure_target(int w, int h) {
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

bool GlRenderer::read_frame(int& w, int& h, std::vector<std::uint8_t>& px) {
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

void GlRenderer::set_vertex_layout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
}

void GlRenderer::free_mesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

GpuMesh& GlRenderer::gpu_mesh(const Mesh& mesh) {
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

GLuint GlRenderer::gpu_texture(const Texture* t) {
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

}  // namespace engine::render::detail
