// The GL backend's frame, its render target and the GPU copies of meshes, textures and shaders.
#include "engine/render/gl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/quality.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/window.h"

namespace engine::render::detail {

// Sets up the GL programs and vertex arrays, draws a frame, and turns engine meshes and textures
// into GL objects. render() first swaps in the frame drawn by its previous call, then frees
// destroyed meshes, picks the 3D view's size, runs the cameras and lays the UI over the result.
// The new frame stays in the back buffer with unpresented_ set, and read_frame() can copy it until
// the next swap. gpu_mesh() and gpu_texture() upload on first use, keyed by id and compared by
// version. The GL context has to be current before construction, as the constructor calls GL at
// once.
GlRenderer::GlRenderer(Window* w) : window_(w) {
    const char* prefix = w->gles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                   : "#version 330 core\n";
    // Kept for lit_program(), which compiles its variants later, during drawing.
    prefix_ = prefix;
    max_anisotropy_ = query_max_anisotropy();
    fx_ = program(prefix, kFxVs, kFxFs);
    ui_ = program(prefix, kUiVs, kUiFs);
    sky_ = program(prefix, kSkyVs, kSkyFs);
    sky_right_ = glGetUniformLocation(sky_, "u_right");
    sky_up_ = glGetUniformLocation(sky_, "u_up");
    sky_forward_ = glGetUniformLocation(sky_, "u_forward");
    sky_horizon_ = glGetUniformLocation(sky_, "u_horizon");
    sky_zenith_ = glGetUniformLocation(sky_, "u_zenith");
    sky_sun_dir_ = glGetUniformLocation(sky_, "u_sun_dir");
    sky_sun_color_ = glGetUniformLocation(sky_, "u_sun_color");
    glGenVertexArrays(1, &sky_vao_);
    shadow_program_.id = program(prefix, kShadowVs, kShadowFs);
    shadow_program_.view_proj = glGetUniformLocation(shadow_program_.id, "u_view_proj");
    glGenVertexArrays(1, &fx_vao_);
    glGenBuffers(1, &fx_vbo_);
    glBindVertexArray(fx_vao_);
    // glVertexAttribPointer records the buffer bound here into the vertex array, so this bind has
    // to come before the pointers below.
    glBindBuffer(GL_ARRAY_BUFFER, fx_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, color)));
    make_indexed_arrays(ui_vao_, ui_vbo_, ui_ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the packed bytes, so 255 reaches the shader as 1.0 and 128 as about 0.5.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    // The reader captures this, so the destructor has to take it off the window again.
    window_->set_frame_reader([this](int& fw, int& fh, std::vector<std::uint8_t>& px) { return read_frame(fw, fh, px); });
    g_has_gpu = true;
    last_ = std::chrono::steady_clock::now();
}

GlRenderer::~GlRenderer() {
    g_has_gpu = false;
    if (window_) window_->set_frame_reader(nullptr);
    // GL deletes act on whichever context is current, so the window's own is selected before the
    // first one.
    SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
    for (auto& [id, m] : meshes_) free_mesh(m);
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    for (auto& [key, p] : lit_programs_) glDeleteProgram(p.id);
    glDeleteProgram(fx_);
    glDeleteProgram(ui_);
    glDeleteProgram(sky_);
    glDeleteProgram(shadow_program_.id);
    // Some of these are created on first use and may still be 0; GL ignores the name 0 in its
    // delete calls.
    GLuint bufs[] = {fx_vbo_, ui_vbo_, ui_ibo_, caster_vbo_, caster_ibo_, moving_vbo_, moving_ibo_};
    glDeleteBuffers(static_cast<GLsizei>(std::size(bufs)), bufs);
    GLuint vaos[] = {fx_vao_, ui_vao_, sky_vao_, caster_vao_, moving_vao_};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(vaos)), vaos);
    free_target(scene_);
    if (shadow_fbo_) {
        glDeleteFramebuffers(1, &shadow_fbo_);
        glDeleteTextures(1, &shadow_tex_);
    }
}

void GlRenderer::render() {
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
    // The swap has to come before any drawing, since the new frame goes into the same back buffer
    // that still holds the old one.
    present_last_frame();
    // Mesh ids are collected here because the context is current now, which freeing GL objects
    // needs. A mesh that was never drawn has no entry and is skipped.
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
    const float scale = current_quality().render_scale;
    scaled_ = scale < 1.0f;
    // At scale 0.75 a 1280 by 720 window gets a 960 by 540 target. The lower bound of 1 keeps the
    // storage non-empty when the product rounds down to 0.
    if (scaled_) ensure_target(scene_, std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
    else free_target(scene_);
    view_w_ = scaled_ ? scene_.w : w;
    view_h_ = scaled_ ? scene_.h : h;
    bind_view();
    glClearColor(0, 0, 0, 1);
    // glClear leaves depth untouched while the depth mask is off, so the mask is switched on
    // first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : Camera::all_enabled()) draw_camera(*cam);
    // Emptied after the camera loop, so the lines are still there for the last camera.
    detail::debug_lines() = {};
    if (scaled_) {
        // One pass over the window's pixels: the scaled view is stretched straight into it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scene_.w, scene_.h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
    }
    // The UI comes after the stretch, so it is drawn at the window's full resolution whatever the
    // render scale.
    draw_ui(w, h, dt);
    // The frame is shown at the start of the next one (present_last_frame): until then the
    // rasteriser finishes it while the engine runs the next frame's logic, instead of this
    // thread waiting for it here. Screenshots read it from the back buffer in between.
    glFlush();
    // read_frame() uses the size the frame was drawn at, which may differ from the window's size
    // by the time it is called.
    frame_w_ = w;
    frame_h_ = h;
    unpresented_ = true;
    // Published once the frame's counting is over, so a reader between frames sees complete
    // figures.
    g_stats = stats_;
}

// Depends on scaled_, view_w_ and view_h_, which render() sets for the frame before calling this.
void GlRenderer::bind_view() const {
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_ ? scene_.fbo : 0);
    glViewport(0, 0, view_w_, view_h_);
}

// Clearing the flag makes a drawn frame swap once. The first render() finds nothing to show and
// returns early here.
void GlRenderer::present_last_frame() {
    if (!unpresented_) return;
    unpresented_ = false;
    window_->swap();
}

// GL joins the two strings, so the #version line in the prefix comes first, as GLSL demands. A
// failed compile is logged and the shader is still returned; the link in program() then fails and
// is logged too.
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

// Returns a nonzero name even when the link fails, so lit_program() caches a broken variant and
// does not compile it again on each draw.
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
    // An attached shader is only marked for deletion here; GL drops it together with the program.
    glDeleteShader(a);
    glDeleteShader(b);
    return p;
}

// Storage is reallocated only when the size changes, under the same GL names. A reallocation
// leaves t.fbo bound, so render() calls bind_view() afterwards.
void GlRenderer::ensure_target(Target& t, int w, int h) {
    if (t.fbo && w == t.w && h == t.h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // The packed format has to match the combined depth and stencil attachment point used below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::warning("render target incomplete");
    // Stored even for an incomplete target, so the same size is not reallocated and logged again
    // next frame.
    t.w = w;
    t.h = h;
}

void GlRenderer::free_target(Target& t) {
    if (!t.fbo) return;
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    // Zeroing the names makes a second call return at once, which render() relies on when it calls
    // this each frame at full scale, and lets ensure_target() start afresh.
    t = {};
}

// Copies the drawn but unshown frame as tightly packed RGBA, bottom row first as glReadPixels
// delivers it. On false, the output arguments are left as they were.
bool GlRenderer::read_frame(int& w, int& h, std::vector<std::uint8_t>& px) {
    // Once shown, the back buffer's pixels are undefined.
    if (!unpresented_ || frame_w_ == 0) return false;
    SDL_GL_MakeCurrent(window_->sdl_window(), window_->gl_context());
    w = frame_w_;
    h = frame_h_;
    // Widening w first keeps the product out of int arithmetic; 1280 by 720 comes to 3686400
    // bytes.
    px.assign(static_cast<std::size_t>(w) * h * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

// The pointers go into whichever vertex array is bound, so callers bind that and the vertex buffer
// first, as make_indexed_arrays() leaves them.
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

void GlRenderer::make_indexed_arrays(GLuint& vao, GLuint& vbo, GLuint& ibo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The index buffer binding is part of the vertex array's state, so it must be made while vao
    // is bound; later draws then need only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
}

// Leaves the deleted names in m, so the entry must be dropped afterwards, as render() does.
void GlRenderer::free_mesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

// Uploads again only when the mesh's version differs from the stored one. A new entry starts at
// version 0, so a mesh needs a nonzero version to get its first upload. The reference survives
// later insertions, because unordered_map does not move its elements, but not the erase in
// render().
GpuMesh& GlRenderer::gpu_mesh(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.id()];
    if (g.version == mesh.version()) return g;
    if (!g.vao) {
        make_indexed_arrays(g.vao, g.vbo, g.ibo);
        set_vertex_layout();
    } else {
        // Brings back this mesh's index buffer binding, which the second glBufferData below writes
        // through.
        glBindVertexArray(g.vao);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer bind cannot change this mesh's vertex array. Callers
    // have to bind g.vao themselves before drawing.
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    g.version = mesh.version();
    return g;
}

// Tracks two things apart: the pixels by version and the filtering by quality level, so a level
// change resets the filters without uploading pixels again. The early return binds nothing, which
// is why bind_texture() binds the result itself.
GLuint GlRenderer::gpu_texture(const Texture* t) {
    if (!t) t = textures::white();
    GpuTexture& g = textures_[t->id()];
    const int level = time::quality_level();
    if (g.version == t->version() && g.filter_level == level) return g.tex;
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    if (g.version != t->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
        // Every texture is mipmapped: patterns seen at a distance or at a grazing angle
        // average out instead of shimmering.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.version = t->version();
    }
    const RenderQuality& q = render_quality(level);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, q.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    // The anisotropy parameter is an error without the extension, and query_max_anisotropy()
    // returns 1 then. With a driver limit of 16 and a level asking for 4, a grazing texture gets 4
    // and others get 1.
    if (max_anisotropy_ > 1.0f)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        t->grazing ? std::min<float>(max_anisotropy_, static_cast<float>(q.anisotropy)) : 1.0f);
    g.filter_level = level;
    return g.tex;
}

// Walks the extensions by index, since a core profile no longer offers them as one string. Both
// extension names share the same token, so one query serves either.
float GlRenderer::query_max_anisotropy() {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 || std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0)) {
            GLfloat most = 1.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            return most;
        }
    }
    return 1.0f;
}

}  // namespace engine::render::detail
