// The GL backend's 3D pass of one camera: lighting, static cells, moving meshes merged by texture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/registry.h"

namespace engine::render::detail {

namespace {
// Point lights farther than this (to their range's edge) are not lit: near the camera is where
// a lamp's pool shows.
constexpr float kPointLightReach = 60.0f;
}  // namespace

// Draws one camera's 3D view. draw_camera() fixes the lighting with set_lighting(), gathers static
// cells into cells_ and moving meshes into buckets_, culled by view and fog, then draws the shadow
// map, cells, buckets, sky and effects in that order. light_ and pass_ are shared state:
// set_lighting() refills one and advances the other, and use_lit() compares the pass number to
// tell whether a program's uniforms are stale. lit_program() compiles a shader variant when a draw
// first asks for it. Culling by fog and sorting of cells use the distance to a box, which is 0 for
// a point inside it.
float GlRenderer::distance_to_box(Vec3 p, const Bounds& b) {
    Vec3 q{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
    return (p - q).magnitude();
}

// Moves the box's centre by the matrix and sums the absolute values of each row times the extents,
// which gives the tightest axis-aligned box around the transformed one. Extents (2, 1, 0.5) turned
// 45 degrees about y become about (1.77, 1, 1.77).
Bounds GlRenderer::world_bounds(const Mesh& mesh, const Matrix4& m) {
    const Bounds& b = mesh.bounds();
    Vec3 c = m.multiply_point3x4(b.center());
    Vec3 e = b.extents();
    Vec3 r{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
           std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
           std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    return {c - r, c + r};
}

// Has to run before place_shadow_map() and the draws: it resets light_, chooses sun_ and sets
// fog_on_.
void GlRenderer::set_lighting(const Camera& cam, const Matrix4& vp, const RenderQuality& q, float draw_distance) {
    const Environment& env = environment();
    LightState& L = light_;
    // Zeroes the shadow fields and sun_color too, so a pass without a sun adds no sunlight and
    // starts with no shadow lookup.
    L = {};
    // A new number makes the uniforms held by each lit program stale, so use_lit() sends them
    // again.
    ++pass_;
    L.ambient[0] = env.ambient.r; L.ambient[1] = env.ambient.g; L.ambient[2] = env.ambient.b;
    const Light* sun = nullptr;
    std::vector<const Light*> points;
    Vec3 cp = cam.transform().position();
    for (const Light* l : detail::live_lights().items()) {
        if (l->light_type == LightType::Directional) {
            // The strict comparison keeps the first of several equally strong suns.
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (q.point_lights > 0 &&
                   (l->transform().position() - cp).magnitude() - l->range < std::min(draw_distance, kPointLightReach)) {
            points.push_back(l);
        }
    }
    // Nearest first, so the cut to L.points below drops the farthest lights.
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
    sun_ = sun;
    // At most 4, the number that point_pos and point_color have room for.
    L.points = std::min<int>(std::min(4, q.point_lights), static_cast<int>(points.size()));
    for (int i = 0; i < L.points; ++i) {
        Vec3 p = points[i]->transform().position();
        L.point_pos[i * 4] = p.x; L.point_pos[i * 4 + 1] = p.y; L.point_pos[i * 4 + 2] = p.z;
        // The lower bound keeps the reciprocal taken in use_lit() finite for a light of range 0.
        L.point_pos[i * 4 + 3] = std::max(points[i]->range, 1e-3f);
        L.point_color[i * 3] = points[i]->color.r * points[i]->intensity;
        L.point_color[i * 3 + 1] = points[i]->color.g * points[i]->intensity;
        L.point_color[i * 3 + 2] = points[i]->color.b * points[i]->intensity;
    }
    L.camera_pos[0] = cp.x; L.camera_pos[1] = cp.y; L.camera_pos[2] = cp.z;
    // The quality level's draw distance pulls the fog in with it.
    const float fog_start = env.fog_start * q.draw_distance, fog_end = env.fog_end * q.draw_distance;
    // The third value is the reciprocal of the fog's depth. A fog from 40 to 120 under a draw
    // distance of 0.5 runs from 20 to 60 and gives 1/40, or 0.025; the lower bound avoids dividing
    // by zero when start and end meet.
    L.fog[0] = fog_start; L.fog[1] = fog_end; L.fog[2] = 1.0f / std::max(fog_end - fog_start, 1e-3f);
    L.fog_color[0] = env.fog_color.r; L.fog_color[1] = env.fog_color.g; L.fog_color[2] = env.fog_color.b;
    std::memcpy(L.view_proj, vp.m, sizeof L.view_proj);
    fog_on_ = env.fog;
}

// Finds or compiles the shader variant for one combination of features. Light count and shadow
// taps are compile-time constants, so a draw with fewer lights runs a shorter shader.
GlRenderer::LitProgram& GlRenderer::lit_program(bool textured, bool unlit, bool fog, int points, int shadow_taps) {
    // Unlit variants ignore lights and shadows, so folding both to 0 stops identical programs from
    // being compiled under different keys.
    if (unlit) points = shadow_taps = 0;
    // Each feature has its own bits: textured, fogged, 2 points and 4 taps give 1 + 4 + 32 + 1024
    // = 1061. Points reach 4 at most and so stay below the taps' bits.
    int key = (textured ? 1 : 0) | (unlit ? 2 : 0) | (fog ? 4 : 0) | (points << 4) | (shadow_taps << 8);
    LitProgram& p = lit_programs_[key];
    if (!p.id) {
        // prefix_ goes first because #version must precede the defines.
        std::string defs = prefix_ + "#define TEXTURED " + (textured ? "1" : "0") + "\n#define UNLIT " + (unlit ? "1" : "0") +
                           "\n#define FOG " + (fog ? "1" : "0") + "\n#define POINTS " + std::to_string(points) +
                           "\n#define SHADOW " + (shadow_taps > 0 ? "1" : "0") + "\n#define SHADOW_TAPS " + std::to_string(shadow_taps) + "\n";
        p.id = program(defs.c_str(), kLitVs, kLitFs);
        // A uniform that a variant does not use gets location -1, which the glUniform calls
        // silently ignore, so use_lit() can set them without checking.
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
        p.shadow_matrix = loc("u_shadow_matrix");
        p.shadow_offset = loc("u_shadow_offset");
        p.shadow_map = loc("u_shadow_map");
        p.shadow_params = loc("u_shadow_params");
    }
    return p;
}

// Binds the cheapest variant that still lights the box fully, then sends only the uniforms that
// variant lacks. It relies on light_ being complete, shadow_taps included.
void GlRenderer::use_lit(bool textured, bool unlit, const Bounds& box, float nearest) {
    const LightState& L = light_;
    unsigned set = 0;
    int points = 0;
    if (!unlit) {
        for (int i = 0; i < L.points; ++i) {
            const Vec3 at{L.point_pos[i * 4], L.point_pos[i * 4 + 1], L.point_pos[i * 4 + 2]};
            // A light whose range ends before the nearest point of the box cannot reach anything
            // inside it.
            if (distance_to_box(at, box) < L.point_pos[i * 4 + 3]) {
                // Bit i stands for light i of the pass, so lights 0 and 2 make the mask 5.
                set |= 1u << i;
                ++points;
            }
        }
    }
    const int taps = nearest < L.shadow_reach ? L.shadow_taps : 0;
    LitProgram& p = lit_program(textured, unlit, fog_on_, points, taps);
    glUseProgram(p.id);
    // Pass-wide uniforms live in the program object, so one upload per program and pass is enough,
    // however many draws share it.
    if (p.pass != pass_) {
        p.pass = pass_;
        // Light positions may have changed since the last pass, so the same mask no longer means
        // the same data. No draw with lights has mask 0, which forces the upload below.
        p.point_set = 0;
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, L.view_proj);
        glUniform3fv(p.camera_pos, 1, L.camera_pos);
        glUniform3fv(p.ambient, 1, L.ambient);
        glUniform3fv(p.sun_dir, 1, L.sun_dir);
        glUniform3fv(p.sun_color, 1, L.sun_color);
        glUniform4fv(p.fog, 1, L.fog);
        glUniform3fv(p.fog_color, 1, L.fog_color);
        glUniform1i(p.tex, 0);
        // Taps are part of the variant's key, so a program that samples the map passes this test
        // on its first use in the pass.
        if (taps > 0 && !unlit) {
            glUniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, L.shadow_matrix);
            glUniform1f(p.shadow_offset, L.shadow_offset);
            glUniform4fv(p.shadow_params, 1, L.shadow_params);
            glUniform1i(p.shadow_map, 1);
        }
    }
    // The variant is keyed by the number of lights, not by which ones: lights 0 and 1 and lights 0
    // and 2 share the two-light program, so the mask tells whether its arrays must be replaced.
    if (points > 0 && p.point_set != set) {
        // The shader takes each light's reciprocal range.
        float pos[16], color[12];
        int n = 0;
        for (int i = 0; i < L.points; ++i) {
            // The chosen lights are packed to the front, because the shader's arrays are only as
            // long as their count. With mask 5, light 2 lands in slot 1.
            if (!(set & (1u << i))) continue;
            pos[n * 4] = L.point_pos[i * 4];
            pos[n * 4 + 1] = L.point_pos[i * 4 + 1];
            pos[n * 4 + 2] = L.point_pos[i * 4 + 2];
            pos[n * 4 + 3] = 1.0f / L.point_pos[i * 4 + 3];
            std::memcpy(color + n * 3, L.point_color + i * 3, sizeof(float) * 3);
            ++n;
        }
        glUniform4fv(p.point_pos, n, pos);
        glUniform3fv(p.point_color, n, color);
        p.point_set = set;
    }
}

void GlRenderer::bind_texture(const Texture* tex) {
    if (!tex) return;
    // Unit 0 is the one u_tex samples. It is selected before gpu_texture(), which may bind and
    // upload on the active unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu_texture(tex));
}

// Merges the visible moving meshes into one vertex and one index array on the CPU, uploads them
// once and draws a range per bucket. Buckets keep their places from earlier passes, so those
// without items are skipped.
void GlRenderer::draw_buckets() {
    // A software rasteriser pays far more for a draw call than for the few thousand vertices
    // of the figures and cars moved here.
    drawn_buckets_.clear();
    moving_vertices_.clear();
    moving_indices_.clear();
    for (auto& [k, b] : buckets_) {
        if (b.items.empty()) continue;
        // Nearest first within the bucket too, since the triangles are drawn in index order and
        // hidden pixels then fail the depth test early.
        std::sort(b.items.begin(), b.items.end(), [](const BucketItem& x, const BucketItem& y) { return x.distance < y.distance; });
        // Records where this bucket begins. After a bucket of 24 vertices and 36 indices, the next
        // has first 36 and base 24.
        b.first = static_cast<std::uint32_t>(moving_indices_.size());
        b.base = static_cast<std::uint32_t>(moving_vertices_.size());
        for (const BucketItem& it : b.items) {
            const auto base = static_cast<std::uint32_t>(moving_vertices_.size());
            // Taken by value, so the shared source mesh is not changed.
            for (Vertex v : it.mesh->vertices) {
                v.position = it.m.multiply_point3x4(v.position);
                // Renormalised because the scale in the matrix changes the normal's length.
                v.normal = it.m.multiply_vector(v.normal).normalized();
                v.color = {v.color.r * it.color.r, v.color.g * it.color.g, v.color.b * it.color.b, v.color.a * it.color.a};
                moving_vertices_.push_back(v);
            }
            // Mesh indices count from 0, so they are shifted to where the mesh's vertices landed:
            // index 2 of a mesh placed at 24 becomes 26.
            for (std::uint32_t i : it.mesh->indices) moving_indices_.push_back(base + i);
        }
        b.count = static_cast<std::uint32_t>(moving_indices_.size()) - b.first;
        b.vertices = static_cast<std::uint32_t>(moving_vertices_.size()) - b.base;
        // The pointer stays valid for the draws below, as nothing is inserted into or erased from
        // buckets_ meanwhile.
        drawn_buckets_.push_back(&b);
    }
    if (drawn_buckets_.empty()) return;
    // Nearest bucket first, as the static cells: what is near hides what lies behind it.
    std::sort(drawn_buckets_.begin(), drawn_buckets_.end(), [](const Bucket* x, const Bucket* y) { return x->nearest < y->nearest; });
    if (!moving_vao_) {
        make_indexed_arrays(moving_vao_, moving_vbo_, moving_ibo_);
        set_vertex_layout();
    }
    glBindVertexArray(moving_vao_);
    // The vertex array does not remember the array buffer binding, so the upload needs it made
    // again; the index buffer comes with the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, moving_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(moving_vertices_.size() * sizeof(Vertex)), moving_vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(moving_indices_.size() * sizeof(std::uint32_t)),
                 moving_indices_.data(), GL_STREAM_DRAW);
    const bool logging = detail::draw_log() != nullptr;
    for (const Bucket* b : drawn_buckets_) {
        use_lit(b->texture != nullptr, b->unlit, b->box, b->nearest);
        bind_texture(b->texture);
        glBindVertexArray(moving_vao_);
        // The last argument is a byte offset into the index buffer: first 36 becomes 144. The
        // range runs from the bucket's first vertex to its last, both included, hence the minus 1.
        glDrawRangeElements(GL_TRIANGLES, b->base, b->base + b->vertices - 1, static_cast<GLsizei>(b->count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b->first) * sizeof(std::uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += static_cast<int>(b->count / 3);
        if (logging) {
            owners_.clear();
            // The owners were filled in by draw_camera() only if the log was already set when the
            // items were gathered.
            for (const BucketItem& it : b->items) owners_.push_back(it.owner);
            log_draw(detail::DrawKind::Meshes, static_cast<int>(b->items.size()), owners_);
        }
    }
}

void GlRenderer::draw_merged(const Mesh& mesh, const Texture* tex, bool unlit, const Bounds& box, float nearest) {
    // An upload leaves no vertex array bound, so g.vao is bound further down, after this call.
    GpuMesh& g = gpu_mesh(mesh);
    use_lit(tex != nullptr, unlit, box, nearest);
    bind_texture(tex);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.draw_calls;
    stats_.triangles += static_cast<int>(g.count / 3);
}

// Covers the screen with one triangle of 3 vertices. The camera's axes are scaled to the half size
// of the view one metre ahead: at 60 degrees and aspect 16:9, up has length 0.577 and right 1.026.
void GlRenderer::draw_sky(const Camera& cam) {
    const Environment& env = environment();
    const Transform& tr = cam.transform();
    const float tan_half = std::tan(cam.field_of_view * 0.5f * kPi / 180.0f);
    const Vec3 right = tr.right() * (tan_half * cam.aspect()), up = tr.up() * tan_half, fwd = tr.forward();
    // Drawn after the opaque scene on the far plane, so only the pixels nothing covers are
    // shaded.
    glEnable(GL_DEPTH_TEST);
    // The sky lies at the far plane, where cleared depth is equal to it, so an equal depth has to
    // pass.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_);
    glUniform3f(sky_right_, right.x, right.y, right.z);
    glUniform3f(sky_up_, up.x, up.y, up.z);
    glUniform3f(sky_forward_, fwd.x, fwd.y, fwd.z);
    glUniform3f(sky_horizon_, env.fog_color.r, env.fog_color.g, env.fog_color.b);
    glUniform3f(sky_zenith_, env.sky_zenith.r, env.sky_zenith.g, env.sky_zenith.b);
    glUniform3fv(sky_sun_dir_, 1, light_.sun_dir);
    glUniform3fv(sky_sun_color_, 1, light_.sun_color);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    // Restored because a later depth clear or depth-tested draw would otherwise leave the depth
    // buffer unchanged.
    glDepthMask(GL_TRUE);
}

// Lighting comes first, then the gathering, which needs the shadow box, then the shadow map, which
// the lit draws sample, and last the colour draws, opaque before sky and effects.
void GlRenderer::draw_camera(Camera& cam) {
    const Environment& env = environment();
    const RenderQuality& q = current_quality();
    if (cam.clear_flags == CameraClear::Color) {
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear_flags == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    Matrix4 vp = cam.view_projection();
    // Wholly fogged objects would draw as flat fog colour; they are skipped, so a camera
    // whose background is the fog colour shows the same picture for less work. The quality
    // level's draw distance pulls the fog in.
    const bool fogged = env.fog && env.fog_end > env.fog_start;
    // Negative means no fog culling, which is why the tests below check for fog_cull >= 0 first.
    const float fog_cull = fogged ? env.fog_end * q.draw_distance : -1.0f;
    set_lighting(cam, vp, q, fogged ? fog_cull : cam.far_clip_plane);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    const Vec3 cam_pos = cam.transform().position();
    // Half the view height one metre ahead: screen fractions and LOD distances scale by it
    // (and by the quality level's LOD distance).
    const float tan_half = std::tan(cam.field_of_view * 0.5f * kPi / 180.0f);
    const float lod_half = tan_half * q.lod_distance;
    // sun_ was chosen by set_lighting() just above; without a sun there is nothing to place the
    // map for.
    const bool shadows = q.shadow_map_size > 0 && sun_ && place_shadow_map(cam, q);

    // Static cells nearest first, so the depth test rejects hidden pixels of everything
    // drawn after them before they are shaded.
    auto& batches = detail::static_batches();
    // Cells without a root are dropped first, because the loop below dereferences root. cells_
    // then points into batches, which must not change until the pass is over.
    batches.erase(std::remove_if(batches.begin(), batches.end(), [](const detail::StaticBatch& s) { return !s.root; }), batches.end());
    cells_.clear();
    for (const detail::StaticBatch& s : batches) {
        if (s.levels.empty() || !s.root->active_in_hierarchy() || !(cam.culling_mask & layers::bit(s.root->layer()))) continue;
        const bool seen = box_in_frustum(vp, s.bounds);
        // A cell out of view is still kept if it lies in the shadow map's box, as its shadow may
        // fall into view.
        if (!seen && !(shadows && box_in_frustum(shadow_vp_, s.bounds))) continue;
        float d = distance_to_box(cam_pos, s.bounds);
        if (fog_cull >= 0 && d > fog_cull) continue;
        // Steps to the last level whose threshold the half view height at this distance has
        // reached. At 60 degrees, 50 metres and an LOD distance of 1 that height is about 28.9, so
        // a threshold of 20 is taken and one of 40 is not.
        std::size_t level = 0;
        while (level + 1 < s.levels.size() && s.levels[level + 1].min_half_view <= d * lod_half) ++level;
        cells_.push_back({seen ? d : -1.0f, &s, s.levels[level].mesh.get(), shadows && box_in_frustum(shadow_vp_, s.bounds)});
    }
    // Shadow-only cells carry -1 and so sort to the front, where the draw loop skips them.
    std::sort(cells_.begin(), cells_.end(), [](const Cell& x, const Cell& y) { return x.distance < y.distance; });

    const bool logging = detail::draw_log() != nullptr;
    // Only the contents are cleared: the map entries and their vectors' capacity are reused by the
    // next pass.
    for (auto& [k, b] : buckets_) b.items.clear();
    for (auto& [k, b] : shadow_casters_) b.transforms.clear();
    for (MeshRenderer* r : detail::live_mesh_renderers().items()) {
        if (!r->mesh || r->batched() || r->mesh->indices.empty()) continue;
        if (!(cam.culling_mask & layers::bit(r->game_object()->layer()))) continue;
        const Transform& tr = r->transform();
        Matrix4 m = Matrix4::trs(tr.position(), tr.rotation(), tr.lossy_scale());
        Bounds wb = world_bounds(*r->mesh, m);
        const bool seen = box_in_frustum(vp, wb);
        // Unlit materials cast no shadow.
        const bool casts = shadows && !r->material.unlit && box_in_frustum(shadow_vp_, wb);
        if (!seen && !casts) {
            ++stats_.renderers_culled;
            continue;
        }
        float d = distance_to_box(cam_pos, wb);
        if (fog_cull >= 0 && d > fog_cull) {
            ++stats_.renderers_fogged;
            continue;
        }
        // Bounded by the near plane, so a camera at the mesh's centre does not bring the divisor
        // below down to 0.
        float centre_d = std::max((wb.center() - cam_pos).magnitude(), cam.near_clip_plane);
        // The argument is the mesh's size as a share of the half view height: a radius of 1 at 10
        // metres under 60 degrees gives about 0.17 at an LOD distance of 1.
        const Mesh& mesh = r->mesh->lod_for(wb.extents().magnitude() / (centre_d * lod_half));
        if (casts) add_shadow_caster(mesh, m);
        // Recorded as a caster above, yet counted as culled because it is not drawn into the view.
        if (!seen) {
            ++stats_.renderers_culled;
            continue;
        }
        ++stats_.renderers_visible;
        const Texture* tex = r->material.main_texture();
        // Id 0 stands for no texture, so untextured meshes share a bucket by lit or unlit.
        BucketKey key{tex ? tex->id() : 0, r->material.unlit};
        Bucket& b = buckets_[key];
        b.texture = tex;
        b.unlit = r->material.unlit;
        // The first item of the pass replaces the box and distance left from the previous one;
        // later items widen them, so use_lit() can judge the whole bucket by them.
        if (b.items.empty()) {
            b.box = wb;
            b.nearest = d;
        } else {
            b.box.encapsulate(wb.min);
            b.box.encapsulate(wb.max);
            b.nearest = std::min(b.nearest, d);
        }
        b.items.push_back({centre_d, &mesh, m, r->material.color, logging ? r : nullptr});
    }
    if (shadows) draw_shadow_map(q);
    // Any count above 1 becomes 4, which leaves three shadow variants: none, 1 and 4. Set before
    // the first use_lit() of the pass, which reads it.
    light_.shadow_taps = shadows ? q.shadow_taps > 1 ? 4 : 1 : 0;

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind with cross(b - a, c - a) along the outward normal in our left-handed
    // world, which lands clockwise on the screen.
    glFrontFace(GL_CW);
    for (const Cell& c : cells_) {
        if (c.distance < 0) continue;  // only a shadow caster
        // Cells are drawn as lit in all cases, with the distance that sorted them deciding whether
        // the shadow is looked up.
        draw_merged(*c.mesh, textures::find(c.batch->texture), false, c.batch->bounds, c.distance);
        ++stats_.static_batches_drawn;
        log_draw(detail::DrawKind::StaticCell, 1, {}, c.batch);
    }
    // Rasterising what is binned so far overlaps with building the rest of the frame.
    if (!cells_.empty()) glFlush();
    draw_buckets();
    // Culling is meant for the closed meshes above; what follows is drawn from both sides.
    glDisable(GL_CULL_FACE);
    if (cam.clear_flags == CameraClear::Color && env.sky) draw_sky(cam);
    // Contact shadows stand in when the quality level has no shadow map. A level that has one but
    // finds no sun gets neither.
    if (!shadows && q.shadow_map_size == 0) draw_contact_shadows(cam, vp, q);
    draw_effects(cam, vp);
}

}  // namespace engine::render::detail
