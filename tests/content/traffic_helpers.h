#pragma once
// Finding the city's traffic from a scene test.
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

namespace content::testing {

// The active traffic car with its driver in the seat nearest to `p`; null when there is none.
inline main_car_ai_script* nearest_driven_car(engine::Vec3 p) {
    main_car_ai_script* best = nullptr;
    float best_d = 1e9f;
    for (const auto& r : AI_Manager::ai_manager_singleton->all_cars_spawned) {
        engine::GameObject* g = r.get();
        if (!g || !g->active_in_hierarchy()) continue;
        auto* ai = g->get_component<main_car_ai_script>();
        if (!ai || !ai->seated_driver()) continue;
        const float d = (g->transform().position() - p).magnitude();
        if (d < best_d) best = ai, best_d = d;
    }
    return best;
}

}  // namespace content::testing
