#pragma once
// Game time and the frame settings. Game time advances by min(real frame time, maximum) x
// time scale; real time separately. Inside a physics step, delta_time() is the fixed step.
#include <cstdint>

namespace engine::time {

float delta_time();            // seconds of game time this frame (the fixed step inside one)
float unscaled_delta_time();   // real seconds this frame
float fixed_delta_time();
void set_fixed_delta_time(float seconds);  // may change at run time; values <= 0 are refused
float time_scale();
void set_time_scale(float scale);  // negative values are clamped to 0
float maximum_delta_time();
void set_maximum_delta_time(float seconds);
double game_time();            // scaled seconds since the engine started
double real_time();            // real seconds since the engine started
double fixed_time();           // game time at the current or last physics step
std::uint64_t frame_count();
bool in_fixed_step();

int target_frame_rate();
void set_target_frame_rate(int fps);  // <= 0: as fast as possible

// Quality level 0 to 3 (values outside are clamped).
int quality_level();
void set_quality_level(int level);

}  // namespace engine::time
