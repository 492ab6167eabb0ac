#pragma once
// The one random generator of the process. Every component draws from it, so reseeding it
// (the game reseeds from the wall clock's millisecond) changes the sequence for everyone,
// and it keeps its state across scene changes.
//
// Algorithm: xorshift128 (Marsaglia 2003; 128-bit state, period 2^128 - 1), all in 32-bit
// unsigned integer arithmetic, so a seed gives the same sequence on every platform. A seed
// fills the four state words with s0 = seed, s[i] = 1812433253 * (s[i-1] ^ (s[i-1] >> 30)) + i.
// Until the first seed() call the generator is in the state of seed(0): runs are repeatable
// unless the game reseeds. Main thread only (no locking).
#include "engine/math/vector.h"
#include "engine/math/quaternion.h"

#include <cstdint>

namespace engine::random {

struct State {
    std::uint32_t s[4] = {0, 0, 0, 0};
    bool operator==(const State&) const = default;
};

void seed(int seed);
State state();
// Restores a state taken with state(). An all-zero state (which would stick at zero) is
// replaced by the state of seed(0).
void set_state(const State& s);

// Next raw 32-bit word.
std::uint32_t next_u32();
// Uniform in [0, 1], both ends included: one of the 2^23 + 1 values k / 2^23.
float value();
// Integer in [a, b): b excluded; returns a when b <= a (a draw over [20, 20) gives 20).
int range(int a, int b);
// Float between a and b, both ends included (either order).
float range(float a, float b);
// Uniform point inside (or on) the unit sphere / on its surface / inside the unit circle.
Vec3 inside_unit_sphere();
Vec3 on_unit_sphere();
Vec2 inside_unit_circle();
// Uniformly distributed rotation.
Quat rotation();

}  // namespace engine::random
