/*
 * Sets a character on the player without any goal text: start finds the player by tag, then time
 * runs after the delay and calls target_define.
 */
#include "game/missions/give_target_to_enemy_mission_based_generic.h"

#include "game/characters/enemy_subscribe.h"
#include "game/foundation/vocabulary.h"

using Generic_giver = Give_Target_to_enemy_mission_based_generic;

NIMBUS_REGISTER(Give_Target_to_enemy_mission_based_generic) {
    t.field("player", &Generic_giver::player);
    t.method("time", &Generic_giver::time).method("target_define", &Generic_giver::target_define);
}

void Generic_giver::start() {
    player = engine::GameObject::find_with_tag(tags::Player);
    invoke("time", 0.5f);
}

void Generic_giver::time() {
    target_define();
}

// Uses the object stored by start, so it has to run after it; a character without EnemySubscribe
// is left as it is.
void Generic_giver::target_define() {
    if (EnemySubscribe* b = get_component<EnemySubscribe>())
        b->which_action_behaviour_should_perform_next(player.get(), 30);
}
