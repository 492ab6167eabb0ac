#pragma once
// Internal to engine/core: the process's clocks and time settings, which the frame loop, the
// scheduler and timed destruction read directly (the public face is engine/core/time.h).
#include <cstdint>

namespace engine::detail {

struct TimeState {
    float delta = 0, unscaled_delta = 0, fixed_delta = 0.02f, scale = 1.0f, maximum = 1.0f / 3.0f;
    double game = 0, real = 0, fixed = 0, accumulator = 0;
    std::uint64_t frames = 0, fixed_steps = 0;
    bool in_fixed = false;
    int target_fps = 60;
    int quality = 2;
};
extern TimeState g_time;

}  // namespace engine::detail
