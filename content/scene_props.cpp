// The scene's small behaviours: sleeping prop groups (a crate stack, a market stall, a barrier
// row) near the hero's start that wake for his wake-up volume and are put back when anything
// leaves, a few street lamps at corners that flicker, and dropped money that disappears when
// left lying. The groups are data below. Units: metres, kilograms, degrees.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/tutorial.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/light_flicker.h"
#include "game/effects/money_spawned_for_player.h"
#include "game/effects/visible_invisible_object_script.h"
#include "game/foundation/vocabulary.h"

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace content {

namespace {

namespace cc = content::city;

// The groups' volumes and the hero's wake-up volume have layers of their own, and a volume
// sees the wake-up volume alone: a crate knocked out of it, or a passer-by walking through,
// must not count as something leaving (the group would be tidied away under the hero's feet).
constexpr int kGroupVolumeLayer = 17;
constexpr int kHeroWakeLayer = 18;

constexpr float kWakeRadius = 1.5f;    // the hero's wake-up volume
constexpr float kVolumeMargin = 3.5f;  // from the group's props to its volume's edge
constexpr float kGap = 0.02f;          // between neighbouring props, so none start overlapping

struct Prop {
    const char* name;
    Vec3 centre;  // in the group, metres
    Vec3 size;
    float mass;
    Color colour;
};

enum class GroupKind { CrateStack, MarketStall, BarrierRow };

struct GroupPlace {
    const char* name;
    GroupKind kind;
    float ahead, side;  // metres from the hero's start along his facing, and to his right
};

// Near the start, where the first minutes of play pass; clear of the fountain and the
// weapon pickups.
const std::vector<GroupPlace>& group_places() {
    static const std::vector<GroupPlace> places{
        {.name = "Crate_stack", .kind = GroupKind::CrateStack, .ahead = 17.0f, .side = -9.0f},
        {.name = "Market_stall", .kind = GroupKind::MarketStall, .ahead = 3.0f, .side = 10.0f},
        {.name = "Barrier_row", .kind = GroupKind::BarrierRow, .ahead = -8.0f, .side = -6.0f},
    };
    return places;
}

std::vector<Prop> group_props(GroupKind kind) {
    std::vector<Prop> out;
    switch (kind) {
        case GroupKind::CrateStack: {
            const float s = 0.8f, step = s + kGap;
            const Color wood{0.62f, 0.45f, 0.26f, 1}, dark{0.5f, 0.36f, 0.2f, 1};
            int n = 0;
            for (int x = 0; x < 3; ++x)
                for (int z = 0; z < 2; ++z)
                    out.push_back({"Crate", {(x - 1) * step, s * 0.5f, (z - 0.5f) * step}, Vec3::one() * s, 4.0f,
                                   (n++ % 2) ? wood : dark});
            for (int x = 0; x < 2; ++x)
                out.push_back({"Crate", {(x - 0.5f) * step, s * 1.5f + kGap, 0}, Vec3::one() * s, 4.0f, wood});
            break;
        }
        case GroupKind::MarketStall: {
            out.push_back({"Counter", {0, 0.45f, 0}, {2.4f, 0.9f, 0.9f}, 30.0f, {0.55f, 0.4f, 0.28f, 1}});
            const Color fruit[] = {{0.9f, 0.25f, 0.2f, 1}, {0.95f, 0.7f, 0.15f, 1}, {0.4f, 0.75f, 0.25f, 1},
                                   {0.95f, 0.5f, 0.15f, 1}};
            for (int i = 0; i < 4; ++i)
                out.push_back({"Fruit_box", {(i - 1.5f) * 0.55f, 0.9f + kGap + 0.15f, 0}, {0.5f, 0.3f, 0.4f}, 2.0f,
                               fruit[i]});
            for (int i = 0; i < 2; ++i)
                out.push_back({"Pole", {(i ? 1.3f : -1.3f), 1.2f, -0.6f}, {0.12f, 2.4f, 0.12f}, 5.0f,
                               {0.8f, 0.8f, 0.82f, 1}});
            out.push_back({"Awning", {0, 2.4f + kGap + 0.05f, -0.2f}, {2.9f, 0.1f, 1.4f}, 8.0f,
                           {0.85f, 0.2f, 0.22f, 1}});
            break;
        }
        case GroupKind::BarrierRow: {
            for (int i = 0; i < 5; ++i)
                out.push_back({"Barrier", {(i - 2) * (1.6f + 0.3f), 0.5f, 0}, {1.6f, 1.0f, 0.3f}, 12.0f,
                               (i % 2) ? Color{0.95f, 0.95f, 0.95f, 1} : Color{0.9f, 0.2f, 0.15f, 1}});
            break;
        }
    }
    return out;
}

// The group's root holds the props (asleep: hidden, kinematic); its volume sits beside it.
// Props are never turned: a prop put back is set upright with no turn at all.
GameObject* build_group(const GroupPlace& place, Vec3 at) {
    GameObject* base = GameObject::create(place.name);
    base->transform().set_position(at);
    GameObject* group = GameObject::create("dynamic_objects");
    group->transform().set_parent(&base->transform(), false);

    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    int n = 0;
    for (const Prop& p : group_props(place.kind)) {
        GameObject* go = GameObject::create(std::string(p.name) + "_" + std::to_string(n++));
        go->transform().set_parent(&group->transform(), false);
        go->transform().set_local_position(p.centre);
        go->set_tag(tags::props);
        go->add_component<engine::BoxCollider>()->set_size(p.size);
        auto* rb = go->add_component<engine::Rigidbody>();
        rb->set_mass(p.mass);
        rb->set_kinematic(true);
        GameObject* look = GameObject::create("mesh");
        look->transform().set_parent(&go->transform(), false);
        look->transform().set_local_scale(p.size);
        auto* mr = look->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_box();
        mr->material.color = p.colour;
        lo = {std::min(lo.x, p.centre.x - p.size.x * 0.5f), std::min(lo.y, p.centre.y - p.size.y * 0.5f),
              std::min(lo.z, p.centre.z - p.size.z * 0.5f)};
        hi = {std::max(hi.x, p.centre.x + p.size.x * 0.5f), std::max(hi.y, p.centre.y + p.size.y * 0.5f),
              std::max(hi.z, p.centre.z + p.size.z * 0.5f)};
    }
    group->set_active(false);

    GameObject* volume = GameObject::create("wake_volume");
    volume->transform().set_parent(&base->transform(), false);
    volume->set_layer(kGroupVolumeLayer);
    auto* box = volume->add_component<engine::BoxCollider>();
    box->set_center((lo + hi) * 0.5f);
    box->set_size(hi - lo + Vec3{kVolumeMargin * 2, 2.0f, kVolumeMargin * 2});
    box->set_trigger(true);
    volume->add_component<visible_invisible_object_script>()->dynamic_objects = group;
    return base;
}

void define_prop_layers() {
    engine::layers::define(kGroupVolumeLayer, "PropGroupVolume");
    engine::layers::define(kHeroWakeLayer, "HeroWake");
    for (int other = 0; other < engine::layers::kCount; ++other) {
        engine::physics::set_layer_collision(kGroupVolumeLayer, other, other == kHeroWakeLayer);
        engine::physics::set_layer_collision(kHeroWakeLayer, other, other == kGroupVolumeLayer);
    }
}

// The hero's wake-up volume: a trigger with a kinematic body of its own, so what it touches is
// reported to it alone and never to the hero's own trigger handling (pickups, car seats).
void add_wake_volume(GameObject* hero) {
    GameObject* wake = GameObject::create(tags::dynamic_obj_player);
    wake->transform().set_parent(&hero->transform(), false);
    wake->transform().set_local_position({0, 1.0f, 0});
    wake->set_tag(tags::dynamic_obj_player);
    wake->set_layer(kHeroWakeLayer);
    auto* sphere = wake->add_component<engine::SphereCollider>();
    sphere->set_radius(kWakeRadius);
    sphere->set_trigger(true);
    auto* rb = wake->add_component<engine::Rigidbody>();
    rb->set_kinematic(true);
    rb->set_use_gravity(false);
}

// The lamp nearest each of the few junctions nearest the start flickers, as an old street
// lamp at a corner does.
void flicker_corner_lamps(engine::Scene& scene, const cc::CityLayout& L) {
    constexpr std::size_t kCorners = 4;
    std::vector<const cc::Junction*> near(L.junctions.size());
    for (std::size_t i = 0; i < L.junctions.size(); ++i) near[i] = &L.junctions[i];
    auto dist = [&](Vec3 p) { return (p - L.hero_start).sqr_magnitude(); };
    std::sort(near.begin(), near.end(), [&](auto* a, auto* b) { return dist(a->centre) < dist(b->centre); });
    near.resize(std::min(kCorners, near.size()));

    std::vector<std::string> lamps;
    for (const cc::Junction* j : near) {
        int best = -1;
        float best_d = 1e18f;
        for (std::size_t i = 0; i < L.furniture.size(); ++i) {
            const cc::Furniture& f = L.furniture[i];
            if (f.kind != cc::FurnitureKind::Lamp) continue;
            const float d = (f.position - j->centre).sqr_magnitude();
            if (d < best_d) best_d = d, best = static_cast<int>(i);
        }
        // Furniture objects are named by kind and their index in the layout.
        if (best >= 0) lamps.push_back(std::string(cc::furniture_name(cc::FurnitureKind::Lamp)) + "_" + std::to_string(best));
    }
    scene.for_each_object([&](GameObject& go) {
        if (go.is_template() || go.name() != "light" || !go.get_component<engine::Light>()) return;
        const engine::Transform* parent = go.transform().parent();
        if (!parent || std::find(lamps.begin(), lamps.end(), parent->game_object()->name()) == lamps.end()) return;
        if (go.get_component<Lightflicker>()) return;
        auto* flicker = go.add_component<Lightflicker>();
        flicker->minFlickerIntensity = 0.15f;
        flicker->maxFlickerIntensity = 1.6f;
    });
}

// Money a defeated person drops goes away when nobody collects it.
void money_left_lying_disappears(engine::Scene& scene) {
    scene.for_each_object([](GameObject& go) {
        if (!go.is_template() || go.transform().parent() || !go.compare_tag(tags::Money)) return;
        if (!go.get_component<money_spawned_for_player>()) go.add_component<money_spawned_for_player>();
    });
}

}  // namespace

void build_scene_props(engine::Scene& scene, const cc::CityLayout& L, const HeroObjects& hero) {
    define_prop_layers();
    add_wake_volume(hero.root);
    const float yaw = L.hero_start_yaw_degrees * 3.14159265f / 180.0f;
    const Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
    const Vec3 right{forward.z, 0, -forward.x};
    for (const GroupPlace& p : group_places()) {
        Vec3 at = L.hero_start + forward * p.ahead + right * p.side;
        if (const cc::WalkArea* a = L.area_at(at.x, at.z)) at.y = a->box.max.y;
        build_group(p, at);
    }
    flicker_corner_lamps(scene, L);
    money_left_lying_disappears(scene);
}

}  // namespace content
