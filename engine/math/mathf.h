#pragma once
// Scalar helpers. Angles in degrees. Everything is single precision on purpose: game code
// compares some results for exact equality (a lerp toward a target stops a few ulps short
// and the game relies on it), so keep the arithmetic in float and written as it is here.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Integer clamp; a template so that clamp(some_float, 0, 1) still picks the float one.
template <std::integral T>
constexpr T clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// a + (b - a) * t with t clamped to [0, 1]. Written exactly so: do not "improve" it.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverse_lerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

// t wrapped into [0, length). length <= 0 gives 0. When rounding would give exactly
// `length` (a tiny negative t), the result is 0, its wrapped equal.
inline float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    if (r < 0.0f) r = 0.0f;
    if (r >= length) r = 0.0f;
    return r;
}
// Goes 0 -> length -> 0 as t runs over [0, 2 * length), repeating.
inline float ping_pong(float t, float length) {
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest signed difference target - current, in (-180, 180].
inline float delta_angle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// Interpolates the shorter way round; t clamped.
inline float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

// 1 for v >= 0 (zero included), -1 otherwise.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Moves current toward target by at most max_delta. Returns target itself (bit-exact) once
// it is within the step; a negative max_delta moves away from it.
inline float move_towards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) return target;
    return current + sign(target - current) * max_delta;
}
// move_towards for angles in degrees, the shorter way round. Returns target itself once
// within the step (the result may then differ from current by a multiple of 360 less).
inline float move_towards_angle(float current, float target, float max_delta) {
    float d = delta_angle(current, target);
    if (-max_delta < d && d < max_delta) return target;
    return move_towards(current, current + d, max_delta);
}

// 3t^2 - 2t^3 with t clamped to [0, 1].
inline float smooth_step(float t) {
    t = clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}
// from + (to - from) * smooth_step(t).
inline float smooth_step(float from, float to, float t) {
    return from + (to - from) * smooth_step(t);
}

// Critically damped approach of current toward target (a spring that never overshoots).
// `velocity` is the caller's state, updated in place (units per second). smooth_time is
// roughly the time to get there, in seconds; values below 1e-4 count as 1e-4, so 0 is safe
// and means "almost at once". dt is the frame time in seconds; dt = 0 leaves current and
// velocity as they are. max_speed caps the speed (default: no cap).
// NOTE the argument order: dt comes before the optional max_speed.
inline float smooth_damp(float current, float target, float& velocity, float smooth_time,
                         float dt, float max_speed = kInfinity) {
    smooth_time = smooth_time < 0.0001f ? 0.0001f : smooth_time;
    if (!(dt > 0.0f)) return current;
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original_to = target;
    float max_change = max_speed * smooth_time;
    change = clamp(change, -max_change, max_change);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never overshoot: land on the target and stop.
    if ((original_to - current > 0.0f) == (output > original_to)) {
        output = original_to;
        velocity = 0.0f;
    }
    return output;
}
// smooth_damp for angles in degrees, the shorter way round. The result is near current's
// range (not wrapped); velocity in degrees per second.
inline float smooth_damp_angle(float current, float target, float& velocity, float smooth_time,
                               float dt, float max_speed = kInfinity) {
    target = current + delta_angle(current, target);
    return smooth_damp(current, target, velocity, smooth_time, dt, max_speed);
}

// Loose float comparison: |a - b| below a millionth of the larger magnitude (or a few of the
// smallest denormals near zero).
inline bool approximately(float a, float b) {
    float big = std::fmax(std::fabs(a), std::fabs(b));
    float eps = std::numeric_limits<float>::denorm_min() * 8.0f;
    float tol = 1e-6f * big;
    return std::fabs(b - a) < (tol > eps ? tol : eps);
}

// Smooth 2D gradient noise, in [0, 1] (0.5 at whole-number points). Same values on every
// platform: a fixed permutation table, float arithmetic.
float perlin_noise(float x, float y);

}  // namespace engine
