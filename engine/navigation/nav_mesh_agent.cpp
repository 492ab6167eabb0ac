/*
 * Forwards the agent's calls to the NavMeshWorld of its scene, which holds the crowd and does the
 * planning. Enabling registers the agent with that world and disabling takes it out; in between,
 * crowd_index_ names its crowd slot, and -1 means it has none. The path queries test that index
 * first and answer with an empty value when there is no slot, while set_destination() and warp()
 * test that the agent is active and enabled.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/navigation/nav_mesh_world.h"

namespace engine {

NIMBUS_REGISTER(NavMeshAgent) {
    t.field("speed", &NavMeshAgent::speed)
        .field("angular_speed", &NavMeshAgent::angular_speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stopping_distance", &NavMeshAgent::stopping_distance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("update_position", &NavMeshAgent::update_position)
        .field("update_rotation", &NavMeshAgent::update_rotation)
        .field("area_mask", &NavMeshAgent::area_mask);
    t.method("reset_path", &NavMeshAgent::reset_path);
}

// Copies take the tuning, never the runtime state: a copy has no crowd slot and no path.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Behaviour(o),
      speed(o.speed),
      angular_speed(o.angular_speed),
      acceleration(o.acceleration),
      stopping_distance(o.stopping_distance),
      radius(o.radius),
      height(o.height),
      update_position(o.update_position),
      update_rotation(o.update_rotation),
      area_mask(o.area_mask) {}

NavMeshAgent::~NavMeshAgent() = default;

// Null when the component has no object or the object is in no scene; callers must test for it.
NavMeshWorld* NavMeshAgent::world() const {
    GameObject* go = game_object();
    Scene* s = go ? go->scene() : nullptr;
    return s ? &s->system<NavMeshWorld>() : nullptr;
}

void NavMeshAgent::on_enable() {
    if (NavMeshWorld* w = world()) w->add_agent(*this);
}

// Uses find_system, whose result may be null, instead of world(), because an agent can be disabled
// when its scene has no navigation system to leave. The slot index is cleared after remove_agent,
// which still receives the agent with its slot recorded.
void NavMeshAgent::on_disable() {
    GameObject* go = game_object();
    Scene* s = go ? go->scene() : nullptr;
    if (NavMeshWorld* w = s ? s->find_system<NavMeshWorld>() : nullptr) w->remove_agent(*this);
    crowd_index_ = -1;
    has_destination_ = false;
}

bool NavMeshAgent::set_destination(Vec3 target) {
    NavMeshWorld* w = is_active_and_enabled() ? world() : nullptr;
    // Without a usable world the target is still remembered, so destination() returns it, but
    // has_destination_ stays false and no path is planned.
    if (!w) {
        destination_ = target;
        has_destination_ = false;
        return false;
    }
    return w->agent_set_destination(*this, target);
}

// The world is told only when a slot exists; the flag is cleared either way, so the call does no
// harm on a disabled agent.
void NavMeshAgent::reset_path() {
    if (NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr) w->agent_reset_path(*this);
    has_destination_ = false;
}

bool NavMeshAgent::has_path() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w && w->agent_has_path(*this);
}

// A result of 0 can mean arrival or no slot at all; has_path() tells the two apart.
float NavMeshAgent::remaining_distance() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w ? w->agent_remaining_distance(*this) : 0.0f;
}

bool NavMeshAgent::path_partial() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w && w->agent_partial(*this);
}

Vec3 NavMeshAgent::desired_velocity() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w ? w->agent_desired_velocity(*this) : Vec3{};
}

Vec3 NavMeshAgent::velocity() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w ? w->agent_velocity(*this) : Vec3{};
}

// Without a slot there is no simulated position, so the object's own position stands in.
Vec3 NavMeshAgent::next_position() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w ? w->agent_position(*this) : transform().position();
}

// Asks for an enabled agent, not for a slot: one that is enabled but has none is still passed on
// to the world.
bool NavMeshAgent::warp(Vec3 position) {
    NavMeshWorld* w = is_active_and_enabled() ? world() : nullptr;
    if (!w) return false;
    return w->agent_warp(*this, position);
}

std::vector<Vec3> NavMeshAgent::path_corners() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w ? w->agent_corners(*this) : std::vector<Vec3>{};
}

bool NavMeshAgent::is_on_nav_mesh() const {
    NavMeshWorld* w = crowd_index_ >= 0 ? world() : nullptr;
    return w && w->agent_on_mesh(*this);
}

}  // namespace engine
