/*
 * Keeps the data a frame's drawing starts from. Components enter a process-wide list when enabled
 * and leave it when disabled; the lists hold plain pointers, so a component must leave before it
 * is destroyed. Materials turn a texture name into a registry pointer on demand, and world boxes
 * are recomputed from the transform on each call.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/registry.h"

namespace engine {

void Material::set_main_texture(const std::string& name) {
    main_texture_ = name;
    resolved_ = false;
}

Texture* Material::main_texture() const {
    // Registry textures live for the process, so the lookup is cached; a name that is not
    // registered yet is looked up again until it appears.
    if (!resolved_) {
        cached_ = main_texture_.empty() ? nullptr : textures::find(main_texture_);
        // An empty name counts as resolved to null, so untextured materials skip the registry
        // lookup.
        resolved_ = cached_ != nullptr || main_texture_.empty();
    }
    return cached_;
}

NIMBUS_REGISTER(MeshRenderer) { t.field("is_static", &MeshRenderer::is_static); }

// A copy shares the mesh but starts with `batched_` false, even when the original was merged, so
// static_batch can still take it.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Behaviour(o), mesh(o.mesh), material(o.material), is_static(o.is_static) {}

Bounds MeshRenderer::world_bounds() const {
    if (!mesh) {
        // Without a mesh the box has zero size at the object's position.
        Vec3 p = transform().position();
        return {p, p};
    }
    const Bounds& b = mesh->bounds();
    const Transform& tr = transform();
    render::Matrix4 m = render::Matrix4::trs(tr.position(), tr.rotation(), tr.lossy_scale());
    Vec3 c = m.multiply_point3x4(b.center());
    // Absolute values stop opposite signs cancelling: a 2 m cube turned 45 degrees about Y gets
    // r.x = 0.707 + 0 + 0.707 = 1.414.
    Vec3 e = b.extents();
    // Extents of the rotated box: sum of absolute column contributions.
    Vec3 r{std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
           std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
           std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
    return {c - r, c + r};
}

void MeshRenderer::on_enable() { render::detail::live_mesh_renderers().add(this); }
void MeshRenderer::on_disable() { render::detail::live_mesh_renderers().remove(this); }

NIMBUS_REGISTER(Light) {
    t.field("light_type", &Light::light_type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}

void Light::on_enable() { render::detail::live_lights().add(this); }
void Light::on_disable() { render::detail::live_lights().remove(this); }

namespace render {
Environment& environment() {
    static Environment e;
    return e;
}
namespace detail {
// Function-local statics are built on first call, so registration never meets an unconstructed
// list.
LiveList<Camera>& live_cameras() { static LiveList<Camera> l; return l; }
LiveList<MeshRenderer>& live_mesh_renderers() { static LiveList<MeshRenderer> l; return l; }
LiveList<Light>& live_lights() { static LiveList<Light> l; return l; }
LiveList<ParticleSystem>& live_particle_systems() { static LiveList<ParticleSystem> l; return l; }
LiveList<LineRenderer>& live_line_renderers() { static LiveList<LineRenderer> l; return l; }
}  // namespace detail
}  // namespace render

}  // namespace engine
