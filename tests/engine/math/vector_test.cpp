// Vector helpers: projection, reflection, angles, clamping.
#include "engine/math/vector.h"
#include "tests/engine/math/math_testing.h"

using namespace engine;
using engine::testing::near3;

TEST(Vectors, ProjectAndProjectOnPlane) {
    // The axis need not be unit length: dot 8 over squared length 4 scales (0, 2, 0) by 2. A zero
    // axis gives zero instead of a division by zero.
    EXPECT_TRUE(near3(project({3, 4, 0}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(near3(project({1, 1, 0}, {1, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(project({3, 4, 5}, Vec3::zero()).exactly(Vec3::zero()));
    // A move on a slope keeps only the along-slope part.
    Vec3 n = Vec3{0, 1, 1}.normalized();
    // The dot product is 0.707, so (0, 0.5, 0.5) is removed from the move.
    Vec3 on = project_on_plane({0, 0, 1}, n);
    EXPECT_NEAR(dot(on, n), 0.0f, 1e-6f);
    EXPECT_TRUE(near3(on, {0, -0.5f, 0.5f}));
    // The normal has length 4 here; the projection has to divide by its squared length to remove
    // just y.
    EXPECT_TRUE(near3(project_on_plane({1, 2, 3}, Vec3::up() * 4), {1, 0, 3}));
}

TEST(Vectors, ReflectAnglesAndSignedAngles) {
    EXPECT_TRUE(near3(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
    // Either side of the plane works: dot is -5, so v - 2 * dot * n = 5 - 10 = -5 in z.
    EXPECT_TRUE(near3(reflect({0, 0, 5}, Vec3::back()), {0, 0, -5}));

    // Lengths do not affect the angle, and a zero vector, which has no direction, gives 0.
    const struct {
        Vec3 a, b;
        float deg;
    } cases[] = {{Vec3::right(), Vec3::up(), 90},   {Vec3::right(), Vec3::right() * 3, 0},
                 {Vec3::right(), Vec3::left(), 180}, {{1, 1, 0}, {1, 0, 0}, 45},
                 {Vec3::zero(), Vec3::up(), 0}};
    for (const auto& c : cases) EXPECT_NEAR(angle(c.a, c.b), c.deg, 1e-3f) << c.deg;

    // Positive about +Y turns +Z toward +X.
    EXPECT_NEAR(signed_angle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f, 1e-3f);
    EXPECT_NEAR(signed_angle(Vec3::forward(), Vec3::left(), Vec3::up()), -90.0f, 1e-3f);
    // Turning the axis over flips the sign, so callers must pass the axis they measure around.
    EXPECT_NEAR(signed_angle(Vec3::forward(), Vec3::right(), Vec3::down()), -90.0f, 1e-3f);
}

TEST(Vectors, ClampMagnitudeMinMax) {
    EXPECT_TRUE(near3(clamp_magnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0}));
    // A vector within the limit comes back unchanged to the bit; rescaling it could alter the last
    // digits.
    EXPECT_TRUE(clamp_magnitude({0.1f, 0.2f, 0.3f}, 1).exactly({0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(clamp_magnitude({3, 4, 0}, 0).exactly(Vec3::zero()));
    Vec2 c = clamp_magnitude(Vec2{0, -10}, 2);
    EXPECT_FLOAT_EQ(c.y, -2.0f);
    EXPECT_TRUE(min(Vec3{1, 5, -2}, Vec3{3, -1, -2}).exactly({1, -1, -2}));
    EXPECT_TRUE(max(Vec3{1, 5, -2}, Vec3{3, -1, -2}).exactly({3, 5, -2}));
    EXPECT_TRUE(min(Vec2{1, 5}, Vec2{3, -1}) == Vec2(1, -1));
}

TEST(Colors, LerpClampsT) {
    Color a{0, 0.5f, 1, 1}, b{1, 0.5f, 0, 0};
    // Alpha is interpolated like the other channels: 1 - 0.25 = 0.75.
    EXPECT_EQ(lerp(a, b, 0.25f), (Color{0.25f, 0.5f, 0.75f, 0.75f}));
    EXPECT_EQ(lerp(a, b, 2.0f), lerp(a, b, 1.0f));
    EXPECT_EQ(lerp(a, b, -1.0f), a);
}
