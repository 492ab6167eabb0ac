/*
 * Compares vectors, quaternions and angles within a tolerance, returning a gtest result that
 * carries both operands, so a failed EXPECT_TRUE prints the values; the finite overloads return a
 * plain bool.
 */
#pragma once
// Shared checks for the math tests.
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::testing {

inline ::testing::AssertionResult near3(Vec3 a, Vec3 b, float tol = 1e-5f) {
    // The tolerance bounds each axis separately, not the distance; a NaN component fails every
    // comparison and so never passes.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Same rotation, whichever sign the quaternion carries.
inline ::testing::AssertionResult same_rotation(Quat a, Quat b, float tol = 1e-5f) {
    // For unit quaternions the dot is the cosine of half the angle between them, so the default
    // tolerance admits about 0.5 degrees.
    if (std::fabs(dot(a, b)) >= 1.0f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", "
                                         << b.w << ")";
}

inline bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Angles equal modulo 360.
inline ::testing::AssertionResult same_angle(float a, float b, float tol = 1e-3f) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    // Differences just under a full turn also count: 359.9995 against 0 leaves 0.0005.
    if (d <= tol || 360.0f - d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

}  // namespace engine::testing
