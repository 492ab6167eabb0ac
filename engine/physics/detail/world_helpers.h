/*
 * Stateless vector and list utilities, plus the path from a collider to its Bullet pose: the shape
 * kind picks the local centre, and the transform carries it into world space.
 */
#pragma once
// Internal to engine/physics: small helpers the world's files share.
#include <algorithm>
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/convert.h"

namespace engine::physics::detail {

inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

template <class T>
inline void erase_value(std::vector<T*>& v, T* x) {
    // Drops each copy of x and keeps the rest in order; an absent x changes nothing, and the
    // pointed-to object is not freed.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

inline Vec3 collider_centre(const Collider& c) {
    // Unchecked casts: shape_kind() must match the real class.
    switch (c.shape_kind()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    default: return {};
    }
}

inline btTransform collider_pose_from_transform(const Collider& c) {
    const Transform& t = c.transform();
    return btTransform(to_bt(t.rotation()), to_bt(t.transform_point(collider_centre(c))));
}

}  // namespace engine::physics::detail
