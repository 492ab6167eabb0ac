#pragma once
// Finding the city's traffic from a scene test.
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

namespace content::testing {

// The active traffic car with its driver in the seat nearest to `p`; null when there is none.
inline main_car_ai_script* nearest_driven_car(engine::Vec3 p) {
    return AI_Manager::ai_manager_singleton->nearest_driven_car(p);
}

}  // namespace content::testing
