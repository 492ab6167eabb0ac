/*
 * Gives the millisecond part of whichever clock suits the run.
 */
#include "game/frontend/wall_clock.h"

#include <chrono>
#include <cmath>

#include "engine/core/time.h"
#include "engine/services/services.h"

int wall_clock_millisecond() {
    if (engine::services::windowed()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
    }
    // Game time 12.5 s gives 12500 ms, and the remainder by 1000 is 500.
    return static_cast<int>(std::fmod(engine::time::game_time() * 1000.0, 1000.0));
}
