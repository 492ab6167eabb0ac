#pragma once
// The city's edge and the safety net under it. The boundary wall stops a walking hero, but a
// flight moves him straight toward the aim point, through anything: the edge is a wall and a
// ceiling he cannot pass in any mode, and a flight does not dive below the streets. Below the world, a deep trigger slab catches whatever
// falls out of it: the hero goes back to his home position, a loose prop or a pooled body is
// put to rest (deactivated, as the pools rest what they do not need). Metres.
#include "content/city/city.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

namespace engine {
class Collider;
}

namespace content {

// On the net object: keeps the hero inside the edge every physics step and frame, and rests
// what the net catches. `inner_min` / `inner_max` bound where the hero's centre may be.
class World_edge : public engine::Behaviour {
    NIMBUS_COMPONENT(World_edge, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> hero;
    engine::Vec3 inner_min, inner_max;  // inner_min.y: below this the hero is lost
    float flight_floor = 0;             // the lowest street: a flight goes no lower
    int heroes_brought_home = 0;
    int bodies_rested = 0;

    // Runs after the hero's own physics step (this object is created after him), so a flight
    // that crossed the edge in this step is held at it before the world steps.
    void fixed_update() override { keep_hero_inside(); }
    void late_update() override { keep_hero_inside(); }
    void on_trigger_enter(engine::Collider& other) override;

    void keep_hero_inside();
    void bring_hero_home();
};

// The edge of `layout`'s world around `hero`; created after the hero.
engine::GameObject* build_world_edge(const content::city::CityLayout& layout, engine::GameObject* hero);

}  // namespace content
