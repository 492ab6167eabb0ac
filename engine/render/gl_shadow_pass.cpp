// The GL backend's sun shadows: a depth map over the view's near range (quality 0 and 1), or a
// soft contact shadow under each moving body (the lower levels).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/registry.h"

namespace engine::render::detail {

namespace {

// The sun's view keeps the camera's handedness, so sunlit outward faces wind clockwise there
// as on screen: those are the ones culled.
constexpr GLenum kShadowCull = GL_FRONT;

GroundProbe& ground_probe_slot() {
    static GroundProbe probe;
    return probe;
}

}  // namespace

bool GlRenderer::place_shadow_map(const Camera& cam, const RenderQuality& q) {
    const Vec3 z = sun_->transform().forward();  // from the sun toward the ground
    if (z.y > -0.05f) return false;               // a sun at the horizon casts no useful shadow
    const float range = q.shadow_distance;
    // The map covers a square (as the sun sees it) around a point half the range ahead, wide
    // enough for everything within the range on the view's side of the camera.
    Vec3 ahead = cam.transform().forward();
    ahead.y = 0;
    ahead = ahead.sqr_magnitude() > 1e-4f ? ahead.normalized() : Vec3{};
    const Vec3 centre = cam.transform().position() + ahead * (range * 0.5f);
    const float half = range * 1.12f;
    const Vec3 x = (std::fabs(z.y) > 0.99f ? cross(Vec3{0, 0, 1}, z) : cross(Vec3::up(), z)).normalized();
    const Vec3 y = cross(z, x);
    // Snapped to whole texels, so edges stay put as the camera moves instead of crawling.
    const float texel = 2.0f * half / static_cast<float>(q.shadow_map_size);
    const float cx = std::floor(dot(centre, x) / texel) * texel, cy = std::floor(dot(centre, y) / texel) * texel;
    const float cz = dot(centre, z);
    // Casters up to 250 m toward the sun (tall towers) and receivers 100 m past the centre.
    const float z0 = cz - 250.0f, z1 = cz + 100.0f;
    Matrix4& m = shadow_vp_;
    m = Matrix4{};
    const Vec3 rows[3] = {x / half, y / half, z * (2.0f / (z1 - z0))};
    const float offs[3] = {-cx / half, -cy / half, -(z1 + z0) / (z1 - z0)};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r].x;
        m.at(r, 1) = rows[r].y;
        m.at(r, 2) = rows[r].z;
        m.at(r, 3) = offs[r];
    }
    // The receivers' lookup: the same map from clip space (-1 to 1) into texture space (0 to 1).
    Matrix4 tex = m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) tex.at(r, c) = 0.5f * m.at(r, c) + 0.5f * m.at(3, c);
    std::memcpy(light_.shadow_matrix, tex.m, sizeof light_.shadow_matrix);
    light_.shadow_offset = texel * 1.5f;
    light_.shadow_params[0] = 1.0f / static_cast<float>(q.shadow_map_size);
    light_.shadow_params[1] = range * 0.75f;
    light_.shadow_params[2] = 1.0f / (range * 0.25f);
    light_.shadow_params[3] = 0;
    light_.shadow_reach = range;
    return true;
}

void GlRenderer::add_shadow_caster(const Mesh& mesh, const Matrix4& m) {
    ShadowBucket& b = shadow_casters_[mesh.id()];
    b.mesh = &mesh;
    b.transforms.push_back(m);
}

void GlRenderer::draw_shadow_map(const RenderQuality& q) {
    if (!shadow_fbo_ || shadow_size_ != q.shadow_map_size) {
        if (!shadow_fbo_) {
            glGenFramebuffers(1, &shadow_fbo_);
            glGenTextures(1, &shadow_tex_);
        }
        shadow_size_ = q.shadow_map_size;
        glBindTexture(GL_TEXTURE_2D, shadow_tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Compared in the sampler, with linear filtering: every lookup blends 2 x 2 results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::warning("shadow map incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only faces turned away from the sun: the ground and every sunlit face fill nothing, and
    // what is drawn lies behind the lit surfaces, so they do not shadow themselves.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(kShadowCull);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    glUseProgram(shadow_program_.id);
    glUniformMatrix4fv(shadow_program_.view_proj, 1, GL_FALSE, shadow_vp_.m);
    for (const Cell& c : cells_) {
        if (!c.casts) continue;
        GpuMesh& g = gpu_mesh(*c.mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        ++stats_.shadow_draw_calls;
    }
    // The moving casters (people's limbs, cars, props: many small meshes) go in world space
    // into one buffer and one draw: a software rasteriser's thread pays far more for each draw
    // call than for the few thousand vertices moved here.
    caster_positions_.clear();
    caster_indices_.clear();
    for (auto& [id, b] : shadow_casters_) {
        const std::vector<Vertex>& verts = b.mesh->vertices;
        for (const Matrix4& m : b.transforms) {
            const auto base = static_cast<std::uint32_t>(caster_positions_.size());
            for (const Vertex& v : verts) caster_positions_.push_back(m.multiply_point3x4(v.position));
            for (std::uint32_t i : b.mesh->indices) caster_indices_.push_back(base + i);
        }
    }
    if (!caster_indices_.empty()) {
        if (!caster_vao_) {
            make_indexed_arrays(caster_vao_, caster_vbo_, caster_ibo_);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        }
        glBindVertexArray(caster_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, caster_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(caster_positions_.size() * sizeof(Vec3)),
                     caster_positions_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(caster_indices_.size() * sizeof(std::uint32_t)),
                     caster_indices_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(caster_indices_.size()), GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        ++stats_.shadow_draw_calls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    bind_view();
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glActiveTexture(GL_TEXTURE0);
}

const GameObject* GlRenderer::outermost_body(const Transform* t) {
    if (!t) return nullptr;
    if (auto it = body_memo_.find(t); it != body_memo_.end()) return it->second;
    const GameObject* above = outermost_body(t->parent());
    const GameObject* body = above ? above : t->game_object()->get_component("Rigidbody") ? t->game_object() : nullptr;
    body_memo_.emplace(t, body);
    return body;
}

void GlRenderer::draw_contact_shadows(const Camera& cam, const Matrix4& vp, const RenderQuality& q) {
    // Bodies are the outermost objects with a rigid body (a figure's limb bodies belong to the
    // figure); their drawn parts are the moving mesh renderers under them. Each gets one disc as
    // wide as its parts, on the ground below.
    std::vector<ContactBody>& bodies = contact_bodies_;
    bodies.clear();
    body_memo_.clear();
    const Vec3 cam_pos = cam.transform().position();
    for (MeshRenderer* r : detail::live_mesh_renderers().items()) {
        if (!r->mesh || r->is_static || r->batched() || r->material.unlit) continue;
        if ((r->transform().position() - cam_pos).magnitude() > q.shadow_distance) continue;
        const GameObject* body = outermost_body(&r->transform());
        if (!body) continue;
        const Bounds wb = r->world_bounds();
        auto it = std::find_if(bodies.begin(), bodies.end(), [&](const ContactBody& b) { return b.object == body; });
        if (it == bodies.end()) {
            bodies.push_back({body, wb});
        } else {
            it->box.encapsulate(wb.min);
            it->box.encapsulate(wb.max);
        }
    }
    if (bodies.empty()) return;
    const GroundProbe& probe = ground_probe_slot();
    for (const ContactBody& b : bodies) {
        const Vec3 e = b.box.extents();
        const float radius = std::clamp(std::max(e.x, e.z) * 1.1f, 0.25f, 3.0f);
        Vec3 base{b.box.center().x, b.box.min.y, b.box.center().z};
        float ground = base.y, strength = 0.55f;
        // Fades as the body rises above the ground, gone six metres up.
        if (probe && probe(base, 6.0f, ground)) strength *= std::clamp(1.0f - (base.y - ground) / 6.0f, 0.0f, 1.0f);
        const float fade = std::clamp((q.shadow_distance - (base - cam_pos).magnitude()) / 5.0f, 0.0f, 1.0f);
        strength *= fade;
        if (strength <= 0.01f) continue;
        const Vec3 c{base.x, ground + 0.03f, base.z};
        if (!box_in_frustum(vp, Bounds::from_center_size(c, {radius * 2, 0.1f, radius * 2}))) continue;
        push_quad(c, {radius, 0, 0}, {0, 0, radius}, {0, 0, 0, strength}, true);
    }
    if (fx_verts_.empty()) return;
    glUseProgram(fx_);
    glUniformMatrix4fv(glGetUniformLocation(fx_, "u_view_proj"), 1, GL_FALSE, vp.m);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    flush_fx(GL_TRIANGLES, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::render::detail

namespace engine::render {

void set_ground_probe(GroundProbe probe) { detail::ground_probe_slot() = std::move(probe); }

}  // namespace engine::render
