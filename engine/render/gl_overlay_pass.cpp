// The GL backend's blended passes: particles and lines, debug lines, then the UI draw lists.
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/registry.h"

namespace engine::render::detail {

// Appends a quad centred on c as two triangles sharing the diagonal from corner 0 to corner 2. The
// right and up vectors are half extents, so the quad is twice their length across. Six vertices
// are stored because flush_fx draws without an index buffer. When soft is false, every corner gets
// the coordinate {-1, 0}, the same value the line vertices carry.
void GlRenderer::push_quad(Vec3 c, Vec3 right, Vec3 up, Color col, bool soft) {
    Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) fx_verts_.push_back({p[i], soft ? uv[i] : Vec2{-1, 0}, col});
}

// Uploads and draws everything gathered in fx_verts_ as one call, then empties the list for the
// next batch. The caller must already have bound the program and enabled blending; an empty batch
// costs no draw call.
void GlRenderer::flush_fx(GLenum mode, bool additive) {
    if (fx_verts_.empty()) return;
    // Additive blending leaves the background at full strength and adds the source scaled by its
    // alpha; otherwise the source covers the background in proportion to its alpha.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(fx_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, fx_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fx_verts_.size() * sizeof(FxVertex)), fx_verts_.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(fx_verts_.size()));
    ++stats_.draw_calls;
    log_draw(mode == GL_LINES ? detail::DrawKind::Lines : detail::DrawKind::Effects);
    fx_verts_.clear();
}

void GlRenderer::draw_effects(Camera& cam, const Matrix4& vp) {
    glUseProgram(fx_);
    glUniformMatrix4fv(glGetUniformLocation(fx_, "u_view_proj"), 1, GL_FALSE, vp.m);
    glEnable(GL_BLEND);
    // Depth writes are off so that blended quads do not hide one another through the depth buffer.
    glDepthMask(GL_FALSE);
    // Spanning each particle quad with the camera's own axes turns it to face the view.
    Vec3 cam_right = cam.transform().right(), cam_up = cam.transform().up();
    Vec3 cam_pos = cam.transform().position();
    // Lower quality levels draw a share of each system's particles, each a little larger, so
    // a burst keeps its size on screen for fewer blended quads.
    const float density = current_quality().particle_density;
    // Area grows with the square of size, so the square root keeps the total covered area about
    // the same: density 0.25 draws roughly a quarter of the quads at twice the width.
    const float grow = 1.0f / std::sqrt(density);
    // Alpha-blended effects are drawn first and additive ones second. Each pass gathers particles
    // and lines into one batch, since the blend function cannot change within a draw call.
    for (int pass = 0; pass < 2; ++pass) {
        bool additive = pass == 1;
        for (ParticleSystem* ps : detail::live_particle_systems().items()) {
            if ((ps->settings.blend == ParticleBlend::Additive) != additive) continue;
            const Transform& tr = ps->transform();
            // Starting at 1 means the first particle is drawn even at low density. At 0.5 the
            // running share goes 1.5 (draw), 1.0 (draw), 0.5 (skip), 1.0 (draw), then alternates.
            // At 1 every particle is drawn.
            float share = 1.0f;
            for (const Particle& p : ps->particles()) {
                share += density;
                if (share < 1.0f) continue;
                share -= 1.0f;
                Vec3 pos = ps->settings.world_space ? p.position : tr.transform_point(p.position);
                float s = p.size * 0.5f * grow;
                push_quad(pos, cam_right * s, cam_up * s, p.color, true);
            }
        }
        for (LineRenderer* lr : detail::live_line_renderers().items()) {
            if (lr->additive != additive) continue;
            std::vector<Vec3> pts = lr->world_points();
            int n = static_cast<int>(pts.size());
            // Fewer than two points give no segments, so the divisions by n - 1 below are never
            // reached with zero.
            for (int i = 0; i + 1 < n; ++i) {
                float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
                Vec3 a = pts[i], b = pts[i + 1];
                // The strip widens at right angles to both the segment and the line to the camera,
                // which shows its flat side to the viewer. It is worked out per segment, so
                // neighbouring quads need not share corners at a bend.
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
    // Points come in pairs with one colour per pair: points 4 and 5 use colour 2. An unpaired last
    // point is left out.
    for (std::size_t i = 0; i + 1 < dl.points.size(); i += 2) {
        fx_verts_.push_back({dl.points[i], {-1, 0}, dl.colors[i / 2]});
        fx_verts_.push_back({dl.points[i + 1], {-1, 0}, dl.colors[i / 2]});
    }
    // Debug lines are drawn over the scene, even where geometry would cover them.
    glDisable(GL_DEPTH_TEST);
    flush_fx(GL_LINES, false);
    // Depth writes must be back on before the next depth clear, because glClear obeys the depth
    // mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::draw_ui(int w, int h, float dt) {
    const auto& build = detail::overlay_builder();
    // Calling an empty std::function would throw, so without a UI module the pass ends here.
    if (!build) return;
    ImDrawData* dd = build(w, h, dt);
    if (!dd || dd->CmdListsCount == 0) return;
    ImGuiIO& io = ImGui::GetIO();
    // Uploads the atlas on first use and again whenever its id no longer matches the tag
    // remembered from the last upload.
    if (!font_tex_ || font_tex_ != reinterpret_cast<std::uintptr_t>(io.Fonts->TexID)) upload_font_atlas(io);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends as usual, while the alpha channel gets its own factors so that coverage
    // accumulates in the target instead of being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(ui_);
    glUniform2f(glGetUniformLocation(ui_, "u_screen"), static_cast<float>(w), static_cast<float>(h));
    glUniform1i(glGetUniformLocation(ui_, "u_tex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    // The index buffer binding is stored in the bound vertex array, so ui_vao_ has to be bound
    // before this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
    for (int n = 0; n < dd->CmdListsCount; ++n) {
        const ImDrawList* cl = dd->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, cl->VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)), cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, cl->IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)), cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            // Commands that carry a user callback are skipped and the callback is not run.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            ImVec4 c = cmd.ClipRect;
            // An empty or inverted rectangle shows nothing, and a negative width or height would
            // be a GL error in glScissor.
            if (c.z <= c.x || c.w <= c.y) continue;
            // Clip rectangles measure y from the top, glScissor from the bottom. With h = 720, a
            // clip from (10, 20) to (110, 70) becomes x 10, y 650, width 100, height 50.
            glScissor(static_cast<int>(c.x), static_cast<int>(h - c.w), static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y));
            glBindTexture(GL_TEXTURE_2D, ui_texture(cmd.TextureId));
            // The last argument is a byte offset into the bound index buffer, not a real pointer.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
            ++stats_.draw_calls;
            ++stats_.ui_draw_calls;
            log_draw(detail::DrawKind::Ui);
        }
    }
    // A scissor left enabled would also limit later clears to the last clip rectangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

GLuint GlRenderer::ui_texture(ImTextureID id) {
    // The font tag has to be compared first: it may be the plain number 1 set in
    // upload_font_atlas, which must not reach the cast to a Texture pointer below.
    if (reinterpret_cast<std::uintptr_t>(id) == font_tex_) return font_gl_;
    if (!id) return gpu_texture(nullptr);
    return gpu_texture(static_cast<const Texture*>(id));
}

void GlRenderer::upload_font_atlas(ImGuiIO& io) {
    unsigned char* px = nullptr;
    int fw = 0, fh = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &fw, &fh);
    // The GL texture is created once and refilled on later uploads, so rebuilding the atlas does
    // not leak names.
    if (!font_gl_) glGenTextures(1, &font_gl_);
    glBindTexture(GL_TEXTURE_2D, font_gl_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The atlas id is a tag the UI module set; the GL name stays ours.
    if (!io.Fonts->TexID) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
    font_tex_ = reinterpret_cast<std::uintptr_t>(io.Fonts->TexID);
}

}  // namespace engine::render::detail
