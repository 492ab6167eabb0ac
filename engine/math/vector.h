#pragma once
// Vectors in metres (or whatever the caller's unit is). Single precision throughout: game
// formulas compare some results for exact equality, so keep the arithmetic in float.
#include "engine/math/mathf.h"

#include <cmath>
#include <limits>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqr_magnitude() const { return x * x + y * y; }
    // Unit vector, or zero when the length is below 1e-5 (never NaN).
    Vec2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{};
    }
    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// Returns target itself once within max_delta; a negative step moves away.
inline Vec2 move_towards(Vec2 current, Vec2 target, float max_delta) {
    Vec2 d = target - current;
    float sq = d.sqr_magnitude();
    if (sq == 0.0f || (max_delta >= 0.0f && sq <= max_delta * max_delta)) return target;
    float dist = std::sqrt(sq);
    return {current.x + d.x / dist * max_delta, current.y + d.y / dist * max_delta};
}
inline Vec2 clamp_magnitude(Vec2 v, float max_length) {
    float sq = v.sqr_magnitude();
    if (sq > max_length * max_length) {
        float m = std::sqrt(sq);
        return {v.x / m * max_length, v.y / m * max_length};
    }
    return v;
}
inline Vec2 min(Vec2 a, Vec2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
inline Vec2 max(Vec2 a, Vec2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Exact comparison; approximate equality is approx_equal() below.
    constexpr bool exactly(Vec3 o) const { return x == o.x && y == o.y && z == o.z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqr_magnitude() const { return x * x + y * y + z * z; }
    // Unit vector, or zero when the length is below 1e-5 (never NaN).
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
    void normalize() { *this = normalized(); }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Positions count as equal when the squared distance is below 1e-10.
inline bool approx_equal(Vec3 a, Vec3 b) { return (a - b).sqr_magnitude() < 1e-10f; }
inline bool operator==(Vec3 a, Vec3 b) { return approx_equal(a, b); }
inline bool operator!=(Vec3 a, Vec3 b) { return !approx_equal(a, b); }

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

// Per component a + (b - a) * t, t clamped to [0, 1].
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// Moves current toward target by at most max_delta (metres). Returns target itself
// (bit-exact) once it is within the step; a negative step moves away from it.
inline Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float sq = d.sqr_magnitude();
    if (sq == 0.0f || (max_delta >= 0.0f && sq <= max_delta * max_delta)) return target;
    float dist = std::sqrt(sq);
    return {current.x + d.x / dist * max_delta, current.y + d.y / dist * max_delta,
            current.z + d.z / dist * max_delta};
}
// Part of v along on_normal (which need not be unit length; a zero normal gives zero).
inline Vec3 project(Vec3 v, Vec3 on_normal) {
    float sq = dot(on_normal, on_normal);
    if (sq < 1e-12f) return Vec3{};
    float d = dot(v, on_normal);
    return {on_normal.x * d / sq, on_normal.y * d / sq, on_normal.z * d / sq};
}
// v with its part along plane_normal removed.
inline Vec3 project_on_plane(Vec3 v, Vec3 plane_normal) { return v - project(v, plane_normal); }
// Mirror of direction about the plane with unit normal `normal`.
inline Vec3 reflect(Vec3 direction, Vec3 normal) {
    return normal * (-2.0f * dot(normal, direction)) + direction;
}
// Unsigned angle between two directions, degrees in [0, 180]; 0 when either is near zero.
inline float angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.sqr_magnitude() * to.sqr_magnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(clamp(dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}
// Angle from -> to in degrees, negative when the turn is clockwise seen down `axis`
// (left-handed: positive about +Y turns +Z toward +X).
inline float signed_angle(Vec3 from, Vec3 to, Vec3 axis) {
    return angle(from, to) * sign(dot(axis, cross(from, to)));
}
// v shortened to at most max_length.
inline Vec3 clamp_magnitude(Vec3 v, float max_length) {
    float sq = v.sqr_magnitude();
    if (sq > max_length * max_length) {
        float m = std::sqrt(sq);
        return {v.x / m * max_length, v.y / m * max_length, v.z / m * max_length};
    }
    return v;
}
inline Vec3 min(Vec3 a, Vec3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vec3 max(Vec3 a, Vec3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
// Critically damped approach (see smooth_damp in mathf.h); max_speed caps the length of
// the velocity, dt = 0 leaves everything as it is.
inline Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                        float max_speed = kInfinity) {
    smooth_time = smooth_time < 0.0001f ? 0.0001f : smooth_time;
    if (!(dt > 0.0f)) return current;
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original_to = target;
    change = clamp_magnitude(change, max_speed * smooth_time);
    target = current - change;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    Vec3 output = target + (change + temp) * e;
    // Never overshoot: land on the target and stop.
    if (dot(original_to - current, output - original_to) > 0.0f) {
        output = original_to;
        velocity = Vec3{};
    }
    return output;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// Colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};
// Per channel a + (b - a) * t, t clamped to [0, 1].
inline Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace engine
