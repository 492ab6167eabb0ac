/*
 * Only a collider tagged as the player switches the cars on, and nothing here switches them off
 * when he leaves.
 */
#include "game/missions/cars_active_mission_based.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(cars_active_mission_based) {
    t.field("cars_object", &cars_active_mission_based::cars_object);
}

void cars_active_mission_based::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    if (engine::GameObject* c = cars_object.get()) c->set_active(true);
}
