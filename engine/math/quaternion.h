#pragma once
// Rotations. Axes: Y up, Z forward, X right; a positive angle about Y turns +Z toward +X.
// Euler angles are in degrees and compose as: about Z first, then X, then Y (yaw outermost).
#include "engine/math/vector.h"

namespace engine {

// kPi, kDeg2Rad and kRad2Deg come from mathf.h.

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Rotation of `degrees` about `axis` (need not be unit length; zero axis gives identity).
    static Quat angle_axis(float degrees, Vec3 axis) {
        Vec3 n = axis.normalized();
        if (n.sqr_magnitude() == 0.0f) return identity();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Z, then X, then Y.
    static Quat euler(float ex, float ey, float ez) {
        return angle_axis(ey, Vec3::up()) * angle_axis(ex, Vec3::right()) *
               angle_axis(ez, Vec3::forward());
    }
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(u x v) + 2u x (u x v)
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0.0f) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quat normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-12f) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    // Euler angles (x, y, z) in degrees, each in [0, 360).
    Vec3 euler_angles() const;
    constexpr bool exactly(Quat o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Rotations count as equal when the plain dot product exceeds 0.999999 (q and -q differ).
inline bool approx_equal(Quat a, Quat b) { return dot(a, b) > 0.999999f; }
inline bool operator==(Quat a, Quat b) { return approx_equal(a, b); }
inline bool operator!=(Quat a, Quat b) { return !approx_equal(a, b); }

inline float wrap_degrees_360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

inline Vec3 Quat::euler_angles() const {
    Quat q = normalized();
    // Rotation matrix entries needed for M = Ry * Rx * Rz.
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float sx = -m12;
    float ex, ey, ez;
    if (sx >= 0.99999f || sx <= -0.99999f) {
        // Gimbal lock: fold the roll into the yaw.
        ex = sx > 0 ? 90.0f : -90.0f;
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        ey = std::atan2(-m20, m00) * kRad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sx) * kRad2Deg;
        ey = std::atan2(m02, m22) * kRad2Deg;
        ez = std::atan2(m10, m11) * kRad2Deg;
    }
    return {wrap_degrees_360(ex), wrap_degrees_360(ey), wrap_degrees_360(ez)};
}

// Rotation whose forward (+Z) points along `forward` with up toward `up`. A zero forward
// gives identity; a forward parallel to `up` picks another up, never NaN.
inline Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up()) {
    Vec3 f = forward.normalized();
    if (f.sqr_magnitude() == 0.0f) return Quat::identity();
    Vec3 r = cross(up, f);
    if (r.sqr_magnitude() < 1e-12f) {
        // Looking straight along `up`: any right vector perpendicular to f will do.
        r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::forward(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Matrix columns: r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

inline Quat inverse(Quat q) { return q.inverse(); }

// Angle between two rotations in degrees, [0, 180]. q and -q are the same turn here.
inline float angle(Quat a, Quat b) {
    float d = std::fabs(dot(a, b));
    if (d > 0.999999f) return 0.0f;
    return std::acos(d > 1.0f ? 1.0f : d) * 2.0f * kRad2Deg;
}

// Spherical interpolation the shorter way round, t not clamped. Result normalised.
inline Quat slerp_unclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly the same rotation: a normalised lerp is exact enough and avoids 0 / 0.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}
// Spherical interpolation with t clamped to [0, 1]: t >= 1 finishes the turn at once.
inline Quat slerp(Quat a, Quat b, float t) { return slerp_unclamped(a, b, clamp01(t)); }
// Component-wise interpolation the shorter way round, t clamped, then normalised.
inline Quat lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
}

// Turns from toward to by at most max_degrees. Returns `to` itself (bit-exact) once within
// the step, and also once closer than angle() can resolve (about 0.16 degrees, where it
// reads 0); a negative step turns away.
inline Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    if (max_degrees >= a) return to;
    return slerp_unclamped(from, to, max_degrees / a);
}

// Shortest rotation that turns direction `from` onto direction `to`. A zero vector gives
// identity; opposite vectors turn 180 degrees about an axis perpendicular to `from`.
inline Quat from_to_rotation(Vec3 from, Vec3 to) {
    Vec3 f = from.normalized();
    Vec3 t = to.normalized();
    if (f.sqr_magnitude() == 0.0f || t.sqr_magnitude() == 0.0f) return Quat::identity();
    float d = dot(f, t);
    if (d < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), f);
        if (axis.sqr_magnitude() < 1e-6f) axis = cross(Vec3::up(), f);
        axis = axis.normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vec3 c = cross(f, t);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// Angle (degrees, [0, 360)) and unit axis of a rotation; identity gives 0 about +X.
inline void to_angle_axis(Quat q, float& degrees, Vec3& axis) {
    q = q.normalized();
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-7f) {
        degrees = 0.0f;
        axis = Vec3::right();
        return;
    }
    degrees = 2.0f * std::atan2(s, q.w) * kRad2Deg;
    axis = {q.x / s, q.y / s, q.z / s};
}

}  // namespace engine
