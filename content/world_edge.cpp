// The city's edge and the net under it (see world_edge.h).
#include <algorithm>

#include "content/world_edge.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_tps_controller.h"

using engine::GameObject;
using engine::Vec3;

namespace content {

namespace {

// Metres. The ceiling clears the tallest building (80 m) by a good flight's height; "below
// the world" is well under the lowest surface (the streets at 0), so no jump or dip counts.
struct World_edge_tuning {
    float ceiling = 200.0f;
    float below_world = -30.0f;
    float hero_radius = 0.3f;    // the hero's capsule: he stops with it inside the wall
    float net_margin = 2000.0f;  // the net reaches this far past the wall on every side
    float net_depth = 1000.0f;   // deep enough that nothing falls through it between steps
};
constexpr World_edge_tuning kTuning{};

GameObject* root_of(GameObject* go) {
    while (go && go->transform().parent()) go = go->transform().parent()->game_object();
    return go;
}

}  // namespace

void World_edge::on_trigger_enter(engine::Collider& other) {
    engine::Rigidbody* body = other.attached_rigidbody();
    GameObject* go = body ? body->game_object() : other.game_object();
    if (!go) return;
    if (root_of(go) == hero.get()) {
        bring_hero_home();
        return;
    }
    if (!body || body->is_kinematic()) return;  // only what fell
    // A ragdoll limb rests with its whole character.
    if (auto* ragdoll = go->get_component_in_parent<RagdollHelper>()) go = ragdoll->game_object();
    go->set_active(false);
    ++bodies_rested;
}

void World_edge::keep_hero_inside() {
    GameObject* h = hero.get();
    if (!h) return;
    const Vec3 p = h->transform().position();
    if (!(p.y >= inner_min.y)) {  // NaN counts as lost too
        bring_hero_home();
        return;
    }
    const float lowest = Player_Tps_Controller::isflying ? flight_floor : p.y;
    const Vec3 held{std::clamp(p.x, inner_min.x, inner_max.x), std::clamp(p.y, lowest, inner_max.y),
                    std::clamp(p.z, inner_min.z, inner_max.z)};
    if (held.x == p.x && held.y == p.y && held.z == p.z) return;
    h->transform().set_position(held);
    if (auto* body = h->get_component<engine::Rigidbody>()) {
        // The edge takes the speed that pointed through it, as a wall would.
        Vec3 v = body->velocity();
        if (held.x != p.x) v.x = 0;
        if (held.y > p.y) v.y = std::max(v.y, 0.0f);
        if (held.y < p.y) v.y = std::min(v.y, 0.0f);
        if (held.z != p.z) v.z = 0;
        body->set_velocity(v);
    }
}

void World_edge::bring_hero_home() {
    GameObject* h = hero.get();
    Player_Tps_Controller* c = Player_Tps_Controller::tps_controller.get();
    if (!h || !c) return;
    h->transform().set_position(c->health.player_default_home_pos);
    if (auto* body = h->get_component<engine::Rigidbody>()) body->set_velocity(Vec3::zero());
    ++heroes_brought_home;
    engine::log::info("the hero fell out of the world and was brought back home");
}

NIMBUS_REGISTER(World_edge) {
    t.field("hero", &World_edge::hero)
        .field("inner_min", &World_edge::inner_min)
        .field("inner_max", &World_edge::inner_max)
        .field("flight_floor", &World_edge::flight_floor)
        .field("heroes_brought_home", &World_edge::heroes_brought_home)
        .field("bodies_rested", &World_edge::bodies_rested);
    t.method("bring_hero_home", &World_edge::bring_hero_home);
}

GameObject* build_world_edge(const content::city::CityLayout& L, GameObject* hero) {
    const content::city::Box& w = L.world_bounds;
    GameObject* net = GameObject::create("World_edge");
    auto* edge = net->add_component<World_edge>();
    edge->hero = hero;
    const float r = kTuning.hero_radius;
    edge->inner_min = {w.min.x + r, kTuning.below_world, w.min.z + r};
    edge->inner_max = {w.max.x - r, kTuning.ceiling, w.max.z - r};
    edge->flight_floor = w.min.y;

    // The net: a trigger slab under the whole city and far around it.
    const float m = kTuning.net_margin, d = kTuning.net_depth;
    net->transform().set_position({(w.min.x + w.max.x) * 0.5f, kTuning.below_world - d * 0.5f,
                                   (w.min.z + w.max.z) * 0.5f});
    auto* slab = net->add_component<engine::BoxCollider>();
    slab->set_size({w.max.x - w.min.x + 2 * m, d, w.max.z - w.min.z + 2 * m});
    slab->set_trigger(true);
    return net;
}

}  // namespace content
