/*
 * Writes zero, a zero vector or null into statics that outlive any single character, and has the
 * combat tally clear itself, so that these values do not carry over into the next play.
 */
#include "game/characters/character_shared_state.h"

#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/muzzle_impact_all_guns_ai.h"
#include "game/traffic/ai_manager.h"

void reset_character_shared_state() {
    EnemySubscribe::radius_to_destroy_human = 0;
    EnemySubscribe::rotation_random_shoot = engine::Vec3{};
    EnemySubscribe::get_target_for_bullets_to_go_towards = nullptr;
    Generic_Health_System::this_object_default_health_save = 0;
    AI_Manager::count = 0;
    CharacterCombatTally::reset();
    muzzle_impact_all_guns_AI::muzzle = nullptr;
}
