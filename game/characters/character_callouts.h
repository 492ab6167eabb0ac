#pragma once
// What the characters call on the hero, the wanted level and the city cars, in one place, and
// the running tally of their shots and blows that the run report shows.
//
// The hero's damage goes through his controller's health entry point, and every hit is counted
// and logged. The crime report is counted and goes to the wanted level of the scene's population
// manager, when there is one; a car is reached through the calls the car module installs.
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"

// Counts since the last reset (each scene start and each test).
struct CharacterCombatTally {
    static inline std::int32_t shots = 0;          // Shoot_Event calls
    static inline std::int32_t hero_hits = 0;      // shots and blows that reached the hero
    static inline std::int32_t hero_damage = 0;    // their damage in all
    static inline std::int32_t car_hits = 0;       // shots that struck a car
    static inline std::int32_t crimes = 0;         // crime reports sent by knock-downs
    static inline std::int32_t reloads = 0;        // reloads used up (clips emptied)
    static inline std::int32_t guns_given_up = 0;  // shooters out of reloads, on their fists now
    static inline std::int32_t last_clip = 0;      // rounds left in the last shooter's clip
    static inline std::int32_t last_reloads = 0;   // reloads left to the last shooter
    static void reset();
};

namespace character_callouts {

// Damage to the hero (the object carrying the hero's controller); returns the health left.
// Nothing happens, and 1 is returned, when `hero` has no controller.
float damage_hero(engine::GameObject* hero, int damage);
// A sound the hero's controller plays for a hit on the hero.
void hero_sound(engine::GameObject* hero, engine::AudioClip* clip);
// The crime report to the wanted level (counted in the tally too).
void report_crime();
// The car script on `car`: false when there is none; else `driver` = the player's object while
// the player drives it, nullptr otherwise.
bool car_player_driver(engine::GameObject* car, engine::GameObject*& driver);
// The millisecond part (0 to 999) of the engine's clock, that the gun choice reseeds the shared
// generator from: real time in windowed play, the fixed frame clock in headless runs, so a
// scripted run replays exactly.
int clock_millisecond();
// Lowers the health of the car script on `car` by `amount`; false when there is none. The
// health left goes into `health_left` when given.
bool damage_car(engine::GameObject* car, int amount, float* health_left = nullptr);
// Sets the health of the car script on `car`; false when there is none.
bool set_car_health(engine::GameObject* car, float health);

// The city cars sit above the characters, so they hand in how they are reached when the first
// car starts; until then a car is "none" to the two calls above.
struct CarCalls {
    bool (*damage)(engine::GameObject* car, int amount, float* health_left) = nullptr;
    bool (*set_health)(engine::GameObject* car, float health) = nullptr;
    bool (*player_driver)(engine::GameObject* car, engine::GameObject*& driver) = nullptr;
};
void install_car_calls(CarCalls calls);

}  // namespace character_callouts
