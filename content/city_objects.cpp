// The generated city turned into scene objects: walkable slabs and blockers as static colliders
// that also feed the navigation bake, loose props with rigid bodies, the drawn city as static
// batches, and the lane and sidewalk loops as path objects.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>
#include <string>
#include <utility>

#include "content/city/city_mesh.h"
#include "content/first_scene.h"
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/foundation/vocabulary.h"

namespace cc = content::city;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace content {

namespace {

// Merges the city's static renderers once the scene is live (batching needs live renderers,
// which the objects only become when the scene activates).
class City_static_batcher : public engine::Behaviour {
    NIMBUS_COMPONENT(City_static_batcher, engine::Behaviour)
public:
    int batches = 0;
    void start() override { batches = engine::render::static_batch(*game_object()); }
    // The batches would outlive the scene in the renderer's list (and be freed only at process
    // exit, after the renderer's own bookkeeping is gone); drop this city's with it.
    void on_destroy() override {
        auto& list = engine::render::detail::static_batches();
        const engine::GameObject* self = game_object();
        std::erase_if(list, [self](const engine::render::detail::StaticBatch& b) {
            return !b.root || b.root.get() == self;
        });
    }
};

engine::NavArea nav_area(cc::AreaType t) {
    switch (t) {
        case cc::AreaType::Road:
        case cc::AreaType::Crossing: return engine::NavArea::Road;
        case cc::AreaType::Sidewalk:
        case cc::AreaType::Plaza: return engine::NavArea::Sidewalk;
        case cc::AreaType::Park: return engine::NavArea::Grass;
        case cc::AreaType::Ground: return engine::NavArea::Ground;
    }
    return engine::NavArea::Ground;
}

GameObject* child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    return go;
}

// A static box: collider and navigation input in one object.
GameObject* static_box(GameObject* parent, const std::string& name, const cc::Box& b,
                       bool walkable, engine::NavArea area) {
    GameObject* go = child(parent, name);
    go->transform().set_position(b.centre());
    auto* col = go->add_component<engine::BoxCollider>();
    col->set_size(b.size());
    auto* src = go->add_component<engine::NavMeshSource>();
    src->set_box({}, b.size());
    src->walkable = walkable;
    src->area = area;
    return go;
}

// Ground materials tile every few metres; their city UVs are metres.
float uv_scale(cc::Material m) {
    switch (m) {
        case cc::Material::Asphalt: return 0.125f;
        case cc::Material::Sidewalk:
        case cc::Material::Paving: return 0.5f;
        case cc::Material::BuildingWall: return 1.0f;  // window cells, already in tiles
        case cc::Material::Marking: return 1.0f;       // stripe periods, already in tiles
        default: return 0.25f;
    }
}

// Paint across u from 0.25 to 0.75 of each tile, asphalt (as the asphalt batch shows it under
// the paint's vertex colour) elsewhere; see the city's marking meshes.
void marking_texture() {
    if (engine::textures::find("city_marking")) return;
    constexpr int kSize = 64;
    const Color asphalt{0.22f * 0.9f / 0.92f, 0.22f * 0.9f / 0.92f, 0.24f * 0.92f / 0.88f, 1};
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    std::uint32_t seed = 21;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const float grain = 1.0f + (static_cast<float>(seed >> 24) / 255.0f - 0.5f) * 0.2f;
            const bool paint = x >= kSize / 4 && x < kSize * 3 / 4;
            const Color c = paint ? Color{0.97f * grain, 0.97f * grain, 0.97f * grain, 1}
                                  : Color{asphalt.r * grain, asphalt.g * grain, asphalt.b * grain, 1};
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    engine::textures::add("city_marking", kSize, kSize, std::move(px));
}

// The renderer multiplies texel and vertex colour, so textures stay near white and the city's
// vertex colours carry each surface's own colour.
std::string material_texture_of(cc::Material m, int window_style, const cc::CityLayout& L) {
    using engine::textures::noise;
    switch (m) {
        case cc::Material::Asphalt: noise("city_asphalt", {0.9f, 0.9f, 0.92f, 1}, 0.12f, 64, 3); return "city_asphalt";
        case cc::Material::Marking: marking_texture(); return "city_marking";
        case cc::Material::Sidewalk: noise("city_sidewalk", {0.95f, 0.95f, 0.95f, 1}, 0.08f, 64, 5); return "city_sidewalk";
        case cc::Material::Kerb: noise("city_kerb", {0.95f, 0.95f, 0.95f, 1}, 0.05f, 32, 7); return "city_kerb";
        case cc::Material::Ground: noise("city_ground", {0.92f, 0.92f, 0.9f, 1}, 0.15f, 64, 9); return "city_ground";
        case cc::Material::Grass: noise("city_grass", {0.9f, 0.95f, 0.88f, 1}, 0.2f, 64, 11); return "city_grass";
        case cc::Material::Paving:
            engine::textures::checker("city_paving", {1, 1, 1, 1}, {0.86f, 0.86f, 0.86f, 1}, 4, 64);
            return "city_paving";
        case cc::Material::Gravel: noise("city_gravel", {0.95f, 0.93f, 0.88f, 1}, 0.25f, 64, 13); return "city_gravel";
        case cc::Material::Roof: noise("city_roof", {0.9f, 0.9f, 0.9f, 1}, 0.1f, 64, 15); return "city_roof";
        case cc::Material::Furniture: return "white";
        case cc::Material::Boundary: noise("city_boundary", {0.92f, 0.92f, 0.92f, 1}, 0.1f, 64, 17); return "city_boundary";
        case cc::Material::BuildingWall: {
            const std::string name = "city_windows_" + std::to_string(window_style);
            if (window_style < 0 || window_style >= static_cast<int>(L.window_styles.size())) return "white";
            if (engine::textures::find(name)) return name;
            // Alpha 0 is bare wall (vertex colour), alpha 255 the texel: as a multiplied texture
            // that is white where the wall shows and the glass or lit colour elsewhere. Lit panes
            // glow (the renderer reads alpha below 1 as light given off). Cells of 32 pixels
            // keep the frames sharp on a facade seen from the sidewalk.
            const cc::WindowPattern& style = L.window_styles[static_cast<std::size_t>(window_style)];
            cc::Image img = cc::window_texture(style, 32);
            const std::uint8_t lit[3] = {static_cast<std::uint8_t>(std::lround(engine::clamp01(style.lit.r) * 255)),
                                         static_cast<std::uint8_t>(std::lround(engine::clamp01(style.lit.g) * 255)),
                                         static_cast<std::uint8_t>(std::lround(engine::clamp01(style.lit.b) * 255))};
            std::vector<std::uint8_t> px(img.rgba.size());
            for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
                const float a = img.rgba[i + 3] / 255.0f;
                for (int c = 0; c < 3; ++c)
                    px[i + c] = static_cast<std::uint8_t>(std::lround(255.0f + (img.rgba[i + c] - 255.0f) * a));
                const bool glowing = a > 0 && img.rgba[i] == lit[0] && img.rgba[i + 1] == lit[1] && img.rgba[i + 2] == lit[2];
                px[i + 3] = glowing ? 140 : 255;
            }
            engine::textures::add(name, img.width, img.height, std::move(px));
            return name;
        }
    }
    return "white";
}

std::string material_texture(cc::Material m, int window_style, const cc::CityLayout& L) {
    std::string name = material_texture_of(m, window_style, L);
    // The walked-on surfaces are seen at a grazing angle down the street.
    const bool ground = m == cc::Material::Asphalt || m == cc::Material::Marking || m == cc::Material::Sidewalk ||
                        m == cc::Material::Ground || m == cc::Material::Grass || m == cc::Material::Paving ||
                        m == cc::Material::Gravel;
    if (engine::Texture* t = engine::textures::find(name); t && ground) t->grazing = true;
    return name;
}

engine::MeshPtr to_engine_mesh(const cc::Mesh& m, const std::vector<std::size_t>& triangles,
                               float uv_mul, const std::string& name) {
    auto out = std::make_shared<engine::Mesh>();
    out->name = name;
    out->vertices.reserve(triangles.size() * 3);
    out->indices.reserve(triangles.size() * 3);
    for (std::size_t t : triangles) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = t * 3 + k;
            engine::Vertex v;
            v.position = m.positions[i];
            v.normal = i < m.normals.size() ? m.normals[i] : Vec3::up();
            v.uv = i < m.uvs.size() ? m.uvs[i] * uv_mul : Vec2{};
            v.color = i < m.colours.size() ? m.colours[i] : Color::white();
            out->indices.push_back(static_cast<std::uint32_t>(out->vertices.size()));
            out->vertices.push_back(v);
        }
    }
    out->changed();
    return out;
}

// One renderer per material and cell. Draw calls cost a phone far more than the few thousand
// triangles of a city quarter, so the cells are large: a city of the usual size is one cell
// (centred on the city, so it does not straddle the origin), and only larger ones split up for
// the view to cull.
void build_render_batches(GameObject* parent, const cc::CityLayout& L) {
    constexpr float kCell = 1024.0f;
    const std::vector<cc::MeshBatch> batches = cc::build_city_meshes(L);
    Vec3 lo{1e30f, 0, 1e30f}, hi{-1e30f, 0, -1e30f};
    for (const cc::MeshBatch& b : batches)
        for (const Vec3& p : b.mesh.positions) {
            lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
        }
    const Vec3 centre = (lo + hi) * 0.5f;
    for (const cc::MeshBatch& b : batches) {
        std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
        const std::size_t n = b.mesh.triangle_count();
        for (std::size_t t = 0; t < n; ++t) {
            const Vec3 c = (b.mesh.positions[t * 3] + b.mesh.positions[t * 3 + 1] + b.mesh.positions[t * 3 + 2]) / 3.0f - centre;
            cells[{static_cast<int>(std::floor(c.x / kCell + 0.5f)), static_cast<int>(std::floor(c.z / kCell + 0.5f))}].push_back(t);
        }
        const std::string tex = material_texture(b.material, b.window_style, L);
        std::string base = cc::material_name(b.material);
        if (b.window_style >= 0) base += "_" + std::to_string(b.window_style);
        for (auto& [cell, tris] : cells) {
            GameObject* go = child(parent, base + "_" + std::to_string(cell.first) + "_" + std::to_string(cell.second));
            auto* mr = go->add_component<engine::MeshRenderer>();
            mr->mesh = to_engine_mesh(b.mesh, tris, uv_scale(b.material), go->name());
            mr->material.set_main_texture(tex);
            mr->is_static = true;
        }
    }
}

// Loose pieces share meshes, so the renderer draws all pieces of a kind in a few instanced
// calls. Bins and crates are wholly in the piece's colour: their mesh is white (the lid keeps
// its shade) and the colour goes on the material. Crates come in many sizes: theirs is one unit
// cube scaled by a child object. Other kinds share by size and colour.
struct Prop_look {
    engine::MeshPtr mesh;
    Color tint = Color::white();
    float scale = 1.0f;  // of a child carrying the renderer; 1: on the piece itself
};

Prop_look prop_look(const cc::Furniture& f) {
    using Key = std::tuple<int, float, float, float, float, float, float, float>;
    static std::map<Key, std::weak_ptr<engine::Mesh>> shared;
    cc::Furniture shape = f;
    Prop_look look;
    if (f.kind == cc::FurnitureKind::Bin || f.kind == cc::FurnitureKind::Crate) {
        shape.colour = Color::white();
        look.tint = f.colour;
    }
    if (f.kind == cc::FurnitureKind::Crate && f.half_extents.x == f.half_extents.y && f.half_extents.y == f.half_extents.z) {
        look.scale = f.half_extents.x;
        shape.half_extents = Vec3::one();
    }
    const Key key{static_cast<int>(shape.kind), shape.half_extents.x, shape.half_extents.y, shape.half_extents.z,
                  shape.colour.r, shape.colour.g, shape.colour.b, shape.colour.a};
    look.mesh = shared[key].lock();
    if (look.mesh) return look;
    cc::Mesh m = cc::furniture_mesh(shape);
    std::vector<std::size_t> tris(m.triangle_count());
    for (std::size_t i = 0; i < tris.size(); ++i) tris[i] = i;
    look.mesh = to_engine_mesh(m, tris, 1.0f, cc::furniture_name(f.kind));
    shared[key] = look.mesh;
    return look;
}

}  // namespace

NIMBUS_REGISTER(City_static_batcher) { t.field("batches", &City_static_batcher::batches); }

CityObjects build_city(const cc::CityLayout& L) {
    CityObjects out;
    out.root = GameObject::create("City");

    // Walkable slabs: each a static box whose top is the surface, also the bake's floor.
    GameObject* ground = child(out.root, "Walkable");
    int n = 0;
    for (const cc::WalkArea& a : L.areas)
        static_box(ground, std::string(cc::area_name(a.type)) + "_" + std::to_string(n++), a.box, true,
                   nav_area(a.type));

    // Buildings, the boundary wall and the fountain: solid boxes that cut the mesh.
    GameObject* blockers = child(out.root, "Blockers");
    n = 0;
    for (const cc::Blocker& b : L.blockers) {
        const char* kind = b.kind == cc::BlockerKind::Building ? "Building"
                           : b.kind == cc::BlockerKind::Wall   ? "Wall"
                                                               : "Fountain";
        GameObject* go = static_box(blockers, std::string(kind) + "_" + std::to_string(n++), b.box, false,
                                    engine::NavArea::Ground);
        if (b.kind == cc::BlockerKind::Building) go->set_tag(tags::Buildings);
    }

    // Street furniture: fixed pieces are static boxes; bins, crates and barriers are loose.
    GameObject* furniture = child(out.root, "Furniture");
    GameObject* props = child(out.root, "Props");
    n = 0;
    for (const cc::Furniture& f : L.furniture) {
        const std::string name = std::string(cc::furniture_name(f.kind)) + "_" + std::to_string(n++);
        GameObject* go = child(f.prop ? props : furniture, name);
        go->transform().set_position(f.position);
        go->transform().set_euler_angles({0, f.yaw_degrees, 0});
        auto* col = go->add_component<engine::BoxCollider>();
        col->set_center({0, f.half_extents.y, 0});
        col->set_size(f.half_extents * 2.0f);
        if (f.prop) {
            go->set_tag(tags::props);
            auto* rb = go->add_component<engine::Rigidbody>();
            rb->set_mass(f.mass > 0 ? f.mass : 10.0f);
            // Placed at rest: asleep from the start, so the city's hundreds of props do not
            // spend their first two seconds settling; a touch or a push wakes each one.
            rb->sleep();
            Prop_look look = prop_look(f);
            GameObject* drawn_by = go;
            if (look.scale != 1.0f) {
                drawn_by = child(go, "mesh");
                drawn_by->transform().set_local_scale(Vec3::one() * look.scale);
            }
            auto* mr = drawn_by->add_component<engine::MeshRenderer>();
            mr->mesh = look.mesh;
            mr->material.color = look.tint;
            ++out.props;
        } else {
            // Lamps, benches and trees are drawn by the furniture batch; here they only block.
            auto* src = go->add_component<engine::NavMeshSource>();
            src->set_box({0, f.half_extents.y, 0}, f.half_extents * 2.0f);
            src->walkable = false;
            if (f.kind == cc::FurnitureKind::Lamp) {
                // A warm pool of light under the head, which reaches out over the kerb; the
                // renderer lights the few nearest the camera.
                GameObject* bulb = child(go, "light");
                bulb->transform().set_local_position({0, f.half_extents.y * 2.0f - 0.4f, 0.55f});
                auto* light = bulb->add_component<engine::Light>();
                light->light_type = engine::LightType::Point;
                light->color = {1.0f, 0.78f, 0.5f, 1};
                light->intensity = 0.9f;
                light->range = 9.0f;
            }
        }
    }

    GameObject* drawn = child(out.root, "Drawn");
    build_render_batches(drawn, L);
    drawn->add_component<City_static_batcher>();

    // Lane and sidewalk loops as path objects: the nodes, in order, are the object's children.
    out.paths = child(out.root, "Paths");
    for (const cc::PathLoop& loop : L.loops) {
        GameObject* path = child(out.paths, loop.name);
        for (std::size_t i = 0; i < loop.nodes.size(); ++i) {
            GameObject* node = child(path, "node_" + std::to_string(i));
            node->transform().set_position(loop.nodes[i]);
        }
    }
    return out;
}

void build_atmosphere(const cc::Atmosphere& a) {
    auto& env = engine::render::environment();
    env.ambient = a.ambient;
    env.fog = true;
    env.fog_color = a.fog;
    env.fog_start = a.fog_start;
    env.fog_end = a.fog_end;
    env.sky = true;
    env.sky_zenith = a.sky_zenith;
    // Contact shadows (the lower quality levels) sit on whatever solid lies under a body.
    engine::render::set_ground_probe([](Vec3 from, float max_drop, float& ground_y) {
        engine::physics::RaycastHit hit;
        if (!engine::physics::raycast(from, Vec3::down(), &hit, max_drop, engine::layers::kAll,
                                      engine::physics::Triggers::Ignore))
            return false;
        ground_y = hit.point.y;
        return true;
    });
    GameObject* sun = GameObject::create("Sun");
    sun->transform().set_rotation(engine::look_rotation(a.sun_direction));
    auto* light = sun->add_component<engine::Light>();
    light->light_type = engine::LightType::Directional;
    light->color = a.sun;
    light->intensity = 1.0f;
}

}  // namespace content
