#pragma once
// The traffic subsystem's shared state: every static of the population manager and the city
// car, with the value it has when the process starts. The classes name these through static
// references (AI_Manager::once, main_car_ai_script::radius_to_destroy_vehicle...), so other
// components keep the names they use, while a new static is added here once and the reset
// below always covers it.
#include "engine/core/object.h"
#include "game/foundation/vocabulary.h"

class AI_Manager;

struct Traffic_Shared {
    engine::Ref<AI_Manager> ai_manager_singleton;  // first instance wins
    five_star_police police_star = five_star_police::zero_star;
    float timer_decrement_police_stars = 0;
    int counter_increment_star = 0;
    bool create_car_or_not = false;
    bool create_human_or_not = false;
    bool once = false;            // a car was placed since the last car pass ended
    bool once_human_ai = false;   // a pedestrian was requested in this pass
    bool once_police_ai = false;
    int count = 0;                // wander-mode counter shared with the characters
    int quality_level = 0;        // 0 (best) to 3
    int radius_to_destroy_vehicle = 0;  // the cars' rest radius
};

inline Traffic_Shared traffic_shared;

// Every traffic static back to its start-of-process value.
inline void reset_traffic_shared() {
    traffic_shared = Traffic_Shared{};
}
