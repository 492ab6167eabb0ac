#pragma once
// Conversions between engine math and Bullet (both single precision).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine::physics::detail {

inline btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// Bullet keeps rotations as matrices, so a rotation read back may come as -q; game code
// compares quaternions by their plain dot product, so keep the sign of the reference.
inline Quat same_hemisphere(Quat q, Quat reference) {
    return dot(q, reference) < 0.0f ? Quat{-q.x, -q.y, -q.z, -q.w} : q;
}

}  // namespace engine::physics::detail
