#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/render/backend.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace detail {
DebugLines& debug_lines() { static DebugLines d; return d; }
std::vector<StaticBatch>& static_batches() { static std::vector<StaticBatch> b; return b; }

namespace {
std::vector<std::uint64_t>& dead_meshes() { static std::vector<std::uint64_t> d; return d; }
OverlayBuilder& overlay_slot() { static OverlayBuilder b; return b; }
EventTap& tap_slot() { static EventTap t; return t; }
}  // namespace
void mesh_destroyed(std::uint64_t id) { dead_meshes().push_back(id); }
std::vector<std::uint64_t> take_destroyed_meshes() {
    std::vector<std::uint64_t> out;
    out.swap(dead_meshes());
    return out;
}
void set_overlay_builder(OverlayBuilder b) { overlay_slot() = std::move(b); }
const OverlayBuilder& overlay_builder() { return overlay_slot(); }
void set_event_tap(EventTap t) { tap_slot() = std::move(t); }
const EventTap& event_tap() { return tap_slot(); }
}  // namespace detail

void add_debug_lines(std::vector<Vec3> pairs, Color color) {
    auto& d = detail::debug_lines();
    std::size_t n = pairs.size() & ~std::size_t{1};
    d.points.insert(d.points.end(), pairs.begin(), pairs.begin() + static_cast<long>(n));
    d.colors.insert(d.colors.end(), n / 2, color);
}

int static_batch(GameObject& root) {
    constexpr float kCell = 128.0f;
    struct Key {
        std::string texture;
        int cx, cz;
        bool operator<(const Key& o) const {
            return std::tie(texture, cx, cz) < std::tie(o.texture, o.cx, o.cz);
        }
    };
    std::map<Key, MeshPtr> merged;
    for (MeshRenderer* r : root.get_components_in_children<MeshRenderer>(false)) {
        if (!r->is_static || !r->mesh || r->batched() || !r->is_active_and_enabled()) continue;
        const Transform& tr = r->transform();
        Matrix4 m = Matrix4::trs(tr.position(), tr.rotation(), tr.lossy_scale());
        Vec3 c = m.transform_point(r->mesh->bounds().center());
        Key k{r->material.main_texture_name(), static_cast<int>(std::floor(c.x / kCell)),
              static_cast<int>(std::floor(c.z / kCell))};
        MeshPtr& dst = merged[k];
        if (!dst) {
            dst = std::make_shared<Mesh>();
            dst->name = "static_batch";
        }
        auto base = static_cast<std::uint32_t>(dst->vertices.size());
        Color tint = r->material.color;
        for (Vertex v : r->mesh->vertices) {
            v.position = m.transform_point(v.position);
            v.normal = m.transform_direction(v.normal).normalized();
            v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
            dst->vertices.push_back(v);
        }
        for (std::uint32_t i : r->mesh->indices) dst->indices.push_back(base + i);
        r->internal_set_batched(true);
    }
    int made = 0;
    for (auto& [k, mesh] : merged) {
        mesh->changed();
        detail::static_batches().push_back({Ref<GameObject>(&root), mesh, k.texture, mesh->bounds()});
        ++made;
    }
    return made;
}

void clear_static_batches() { detail::static_batches().clear(); }

}  // namespace engine::render
