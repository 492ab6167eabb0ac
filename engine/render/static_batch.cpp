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
std::vector<DrawRecord>* g_draw_log = nullptr;
}
void set_draw_log(std::vector<DrawRecord>* log) { g_draw_log = log; }
std::vector<DrawRecord>* draw_log() { return g_draw_log; }

namespace {
// Never destroyed: meshes held by other statics (the static batches, content caches) are
// released during static destruction, in an order no one controls, and report here.
std::vector<std::uint64_t>& dead_meshes() {
    static auto* d = new std::vector<std::uint64_t>;
    return *d;
}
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
    // Cells small enough that culling and distance detail bite, large enough that a city
    // costs a few dozen draw calls at most.
    constexpr float kCell = 64.0f;
    // Distances (as half view heights, metres) at which each cell may get a coarser merge;
    // a step of about the square root of two keeps cells close to per-object detail.
    constexpr float kLevelHalfViews[] = {0.0f, 6.0f, 9.0f, 13.0f, 19.0f, 27.0f, 38.0f, 54.0f, 76.0f, 108.0f, 152.0f};
    struct Key {
        std::string texture;
        int cx, cz;
        bool operator<(const Key& o) const {
            return std::tie(texture, cx, cz) < std::tie(o.texture, o.cx, o.cz);
        }
    };
    struct Item {
        MeshRenderer* renderer;
        Matrix4 m;
        float radius;  // world bounding-sphere radius, metres
    };
    std::map<Key, std::vector<Item>> cells;
    for (MeshRenderer* r : root.get_components_in_children<MeshRenderer>(false)) {
        if (!r->is_static || !r->mesh || r->batched() || !r->is_active_and_enabled()) continue;
        const Transform& tr = r->transform();
        Matrix4 m = Matrix4::trs(tr.position(), tr.rotation(), tr.lossy_scale());
        Vec3 c = m.multiply_point3x4(r->mesh->bounds().center());
        Key k{r->material.main_texture_name(), static_cast<int>(std::floor(c.x / kCell)),
              static_cast<int>(std::floor(c.z / kCell))};
        cells[k].push_back({r, m, r->world_bounds().extents().magnitude()});
        r->internal_set_batched(true);
    }
    int made = 0;
    for (auto& [k, items] : cells) {
        detail::StaticBatch batch{Ref<GameObject>(&root), {}, k.texture, {}};
        std::size_t last_triangles = 0;
        for (float half_view : kLevelHalfViews) {
            auto dst = std::make_shared<Mesh>();
            dst->name = "static_batch";
            for (const Item& it : items) {
                const Mesh& src = half_view > 0 ? it.renderer->mesh->lod_for(it.radius / half_view) : *it.renderer->mesh;
                auto base = static_cast<std::uint32_t>(dst->vertices.size());
                Color tint = it.renderer->material.color;
                for (Vertex v : src.vertices) {
                    v.position = it.m.multiply_point3x4(v.position);
                    v.normal = it.m.multiply_vector(v.normal).normalized();
                    v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
                    dst->vertices.push_back(v);
                }
                for (std::uint32_t i : src.indices) dst->indices.push_back(base + i);
            }
            // A level only pays for its memory when it is coarser than the one before.
            if (!batch.levels.empty() && dst->indices.size() >= last_triangles) continue;
            last_triangles = dst->indices.size();
            dst->changed();
            batch.levels.push_back({half_view, dst});
        }
        batch.bounds = batch.levels.front().mesh->bounds();
        detail::static_batches().push_back(std::move(batch));
        ++made;
    }
    return made;
}

void clear_static_batches() { detail::static_batches().clear(); }

}  // namespace engine::render
