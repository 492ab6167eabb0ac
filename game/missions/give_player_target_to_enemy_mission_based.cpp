/*
 * Shows the kill goal and sets a mission character on the player: start finds the player by tag,
 * and the delayed late hands that object to the character's EnemySubscribe.
 */
#include "game/missions/give_player_target_to_enemy_mission_based.h"

#include "game/characters/enemy_subscribe.h"
#include "game/foundation/vocabulary.h"

using Giver = Give_player_target_to_enemy_mission_based;

NIMBUS_REGISTER(Give_player_target_to_enemy_mission_based) {
    t.field("player", &Giver::player)
        .field("multi_enemy_count_judge", &Giver::multi_enemy_count_judge)
        .field("kill_people_text", &Giver::kill_people_text);
    t.method("late", &Giver::late);
}

void Giver::start() {
    player = engine::GameObject::find_with_tag(tags::Player);
    if (engine::Text* t = kill_people_text.get()) {
        t->set_text(kKillText);
        t->game_object()->set_active(true);
    }
    // The string is the name registered for late above, so the two have to be changed together.
    invoke("late", 0.5f);
}

void Giver::late() {
    if (EnemySubscribe* b = get_component<EnemySubscribe>())
        b->which_action_behaviour_should_perform_next(player.get(), 30);
}
