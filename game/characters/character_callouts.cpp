/*
 * Passes the characters' effects on the hero, the wanted level and the cars to whoever handles
 * them, and tallies hero hits and crimes on the way. Cars are reached through a table of function
 * pointers that starts out empty, so each car call returns false until install_car_calls has
 * filled its entry.
 */
#include "game/characters/character_callouts.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/ai_manager.h"

using namespace engine;

void CharacterCombatTally::reset() {
    shots = hero_hits = hero_damage = car_hits = crimes = reloads = guns_given_up = last_clip = last_reloads = 0;
}

namespace character_callouts {

float damage_hero(GameObject* hero, int damage) {
    Player_Tps_Controller* c = hero ? hero->get_component<Player_Tps_Controller>() : nullptr;
    if (!c) return 1;
    // Counted only past the controller check, so a call on another object leaves the tally
    // unchanged.
    ++CharacterCombatTally::hero_hits;
    CharacterCombatTally::hero_damage += damage;
    // Through the hero's own health entry point: the bar, defeat and its panel follow.
    const float left = c->player_health_functionality(damage);
    log::info("Hero hit by a character: " + std::to_string(damage) + " damage, " +
              std::to_string(static_cast<int>(left)) + " health left");
    return left;
}

void hero_sound(GameObject* hero, AudioClip* clip) {
    if (!hero || !clip) return;
    if (AudioSource* s = hero->get_component<AudioSource>()) s->play_one_shot(clip);
}

int clock_millisecond() {
    // The remainder is taken before the cast, which keeps the value within int however long the
    // run: 12.3456 s gives 345.
    return static_cast<int>(std::fmod(time::real_time() * 1000.0, 1000.0));
}

void report_crime() {
    // Counted even when the scene has no manager to receive the report.
    ++CharacterCombatTally::crimes;
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->police_five_stars();
}

namespace {
CarCalls g_car_calls;
}  // namespace

// Replaces the whole table; an entry left null makes its call return false again.
void install_car_calls(CarCalls calls) { g_car_calls = calls; }

bool car_player_driver(GameObject* car, GameObject*& driver) {
    // Cleared first, so a false return never leaves the caller with an old driver.
    driver = nullptr;
    return car && g_car_calls.player_driver && g_car_calls.player_driver(car, driver);
}

bool damage_car(GameObject* car, int amount, float* health_left) {
    return car && g_car_calls.damage && g_car_calls.damage(car, amount, health_left);
}

bool set_car_health(GameObject* car, float health) {
    return car && g_car_calls.set_health && g_car_calls.set_health(car, health);
}

}  // namespace character_callouts
