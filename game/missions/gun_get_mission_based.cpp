/*
 * Moves the story on when the player enters the volume: the next object is switched on, becomes
 * the destination, and the volume goes inactive.
 */
#include "game/missions/gun_get_mission_based.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/mission_generic_system.h"

NIMBUS_REGISTER(gun_get_mission_based) {
    t.field("next_destiny", &gun_get_mission_based::next_destiny)
        .field("mission", &gun_get_mission_based::mission);
}

void gun_get_mission_based::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    engine::GameObject* next = next_destiny.get();
    if (next) next->set_active(true);
    // Assigned even when `next` is null, so the previous destination is not kept.
    if (Mission_Generic_System* m = mission.get()) m->destiny_point_selected = next;
    game_object()->set_active(false);
}
