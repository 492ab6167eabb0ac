// Rotation conventions: axes, Euler order and read-back, look rotation, interpolation,
// approximate equality and rotate-toward.
#include "engine/math/quaternion.h"
#include "tests/engine/math/math_testing.h"

#include <cmath>

using namespace engine;
using engine::testing::finite;
using engine::testing::near3;
using engine::testing::same_angle;
using engine::testing::same_rotation;

namespace {
const float kH = std::sqrt(0.5f);
}

TEST(Axes, PositiveTurnAboutYTurnsForwardTowardRight) {
    EXPECT_TRUE(near3(Quat::angle_axis(90, Vec3::up()) * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(near3(Quat::angle_axis(90, Vec3::up()) * Vec3::right(), Vec3::back()));
    // A positive pitch (about X) tips the forward axis down.
    EXPECT_TRUE(near3(Quat::angle_axis(90, Vec3::right()) * Vec3::forward(), Vec3::down()));
    // A positive roll (about Z) turns right toward up.
    EXPECT_TRUE(near3(Quat::angle_axis(90, Vec3::forward()) * Vec3::right(), Vec3::up()));
}

TEST(Axes, TurnIsAtan2OfXOverZ) {
    for (float yaw : {0.0f, 30.0f, 90.0f, 135.0f, -45.0f, -170.0f}) {
        Vec3 v = Quat::euler(0, yaw, 0) * Vec3::forward();
        EXPECT_NEAR(std::atan2(v.x, v.z) * kRad2Deg, yaw, 1e-3f) << yaw;
    }
}

struct EulerCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(Euler, AppliesZThenXThenY) {
    // Each pair of axes is chosen so that any other order gives a different answer.
    const EulerCase cases[] = {
        {{0, 45, 0}, Vec3::forward(), {kH, 0, kH}},   // the door at (0, 45, 0)
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},
        {{90, 90, 0}, Vec3::forward(), Vec3::down()},  // X before Y: Y first would give +X
        {{90, 0, 90}, Vec3::right(), Vec3::forward()}, // Z before X: X first would give +Y
        {{0, 90, 90}, Vec3::right(), Vec3::up()},      // Z before Y: Y first would give -Z
        {{0, 90, 90}, Vec3::up(), Vec3::forward()},
        {{30, 0, 0}, Vec3::forward(), {0, -0.5f, std::sqrt(0.75f)}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(near3(Quat::euler(c.euler) * c.input, c.expected))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    // The same composition written out: yaw outermost.
    Quat q = Quat::euler(20, 130, -35);
    Quat manual = Quat::angle_axis(130, Vec3::up()) * Quat::angle_axis(20, Vec3::right()) *
                  Quat::angle_axis(-35, Vec3::forward());
    EXPECT_TRUE(same_rotation(q, manual));
}

TEST(Euler, ReadBackIsInZeroTo360) {
    const struct {
        Vec3 in, out;
    } cases[] = {
        {{0, 45, 0}, {0, 45, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{20, 135, 0}, {20, 135, 0}},  // rig (pitch, yaw, 0)
        {{-10, 400, 0}, {350, 40, 0}},
        {{10, 200, 30}, {10, 200, 30}},
        {{0, 0, -15}, {0, 0, 345}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vec3 e = Quat::euler(c.in).euler_angles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_TRUE(same_angle(e[i], c.out[i])) << "axis " << i << " of case " << c.in.y;
        }
    }
    // A hair below zero must wrap to 0 rather than read back as 360.
    Vec3 e = Quat::euler(0, -1e-6f, 0).euler_angles();
    EXPECT_LT(e.y, 360.0f);
}

TEST(Euler, ReadBackRebuildsTheSameRotation) {
    for (float x = -80; x <= 80; x += 40)
        for (float y = -170; y <= 180; y += 50)
            for (float z = -150; z <= 180; z += 60) {
                Quat q = Quat::euler(x, y, z);
                EXPECT_TRUE(same_rotation(Quat::euler(q.euler_angles()), q, 1e-4f))
                    << x << " " << y << " " << z;
            }
}

TEST(LookRotation, PointsForwardAlongTheVector) {
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 0, -3}, Vec3{1, 2, 3}, Vec3{-4, -1, 0.5f}}) {
        Quat q = look_rotation(dir);
        EXPECT_TRUE(near3(q * Vec3::forward(), dir.normalized())) << dir.x;
        // Up stays on the world-up side and right stays level.
        EXPECT_GT((q * Vec3::up()).y, 0.0f);
        EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-5f);
    }
}

TEST(LookRotation, DegenerateVectorsNeverGiveNaN) {
    EXPECT_TRUE(look_rotation(Vec3::zero()).exactly(Quat::identity()));
    EXPECT_TRUE(look_rotation({0, 1e-7f, 0}).exactly(Quat::identity()));  // normalises to zero
    for (Vec3 dir : {Vec3::up(), Vec3::down(), Vec3{0, 5, 0}, Vec3{1e-7f, 1, 0}}) {
        Quat q = look_rotation(dir);
        ASSERT_TRUE(finite(q));
        EXPECT_TRUE(near3(q * Vec3::forward(), dir.normalized(), 1e-4f));
    }
    // A zero up vector falls back as well.
    EXPECT_TRUE(finite(look_rotation(Vec3::forward(), Vec3::zero())));
}

TEST(Normalize, NearZeroGivesZero) {
    EXPECT_TRUE(Vec3(1e-6f, 0, 0).normalized().exactly(Vec3::zero()));
    EXPECT_TRUE(Vec3(0, 0, 0).normalized().exactly(Vec3::zero()));
    EXPECT_TRUE(Vec2(1e-6f, -1e-6f).normalized() == Vec2(0, 0));
    EXPECT_NEAR(Vec3(1e-4f, 0, 0).normalized().x, 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3(3, 4, 0).normalized().magnitude(), 1.0f, 1e-6f);
}

TEST(Slerp, ClampsTSoLargeFactorsFinishTheTurn) {
    Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 100, 0);
    EXPECT_TRUE(same_rotation(slerp(a, b, 0.5f), Quat::euler(0, 55, 0)));
    for (float t : {1.0f, 1.5f, 12.0f}) EXPECT_TRUE(approx_equal(slerp(a, b, t), b)) << t;
    for (float t : {0.0f, -3.0f}) EXPECT_TRUE(approx_equal(slerp(a, b, t), a)) << t;
    // The unclamped form overshoots, so the clamp is what finishes the turn.
    EXPECT_TRUE(same_rotation(slerp_unclamped(a, b, 2.0f), Quat::euler(0, 190, 0)));
    EXPECT_TRUE(same_rotation(lerp(a, b, 7.0f), b));
}

TEST(Slerp, TakesTheShorterWayAndStaysUnit) {
    Quat a = Quat::euler(0, 350, 0), b = Quat::euler(0, 10, 0);
    EXPECT_TRUE(same_rotation(slerp(a, b, 0.5f), Quat::identity()));
    // b with its sign flipped is the same rotation: still the short way.
    Quat nb{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(same_rotation(slerp(a, nb, 0.5f), Quat::identity()));
    EXPECT_TRUE(same_rotation(lerp(a, nb, 0.5f), Quat::identity()));
    Quat m = slerp(Quat::euler(10, 20, 30), Quat::euler(-40, 170, 5), 0.3f);
    EXPECT_NEAR(dot(m, m), 1.0f, 1e-6f);
    // Nearly equal rotations take the lerp path without 0 / 0.
    EXPECT_TRUE(finite(slerp(a, a, 0.5f)));
}

TEST(ApproxEqual, RotationsUseThePlainDotProduct) {
    Quat q = Quat::euler(10, 70, -20);
    Quat neg{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(approx_equal(q, q));
    EXPECT_FALSE(approx_equal(q, neg));  // the same turn, but counted as different
    EXPECT_FALSE(q == neg);
    // The threshold 0.999999 lies near 0.16 degrees of turn.
    EXPECT_TRUE(approx_equal(q, Quat::angle_axis(0.1f, Vec3::up()) * q));
    EXPECT_FALSE(approx_equal(q, Quat::angle_axis(0.25f, Vec3::up()) * q));
}

TEST(ApproxEqual, PositionsUseSquaredDistanceBelow1em10) {
    Vec3 p{100, -3, 7};
    EXPECT_TRUE(approx_equal(p, p + Vec3{0, 9e-6f, 0}));  // 8.1e-11
    EXPECT_FALSE(approx_equal(Vec3{}, Vec3{0, 1.1e-5f, 0}));  // 1.21e-10
    EXPECT_TRUE(Vec3{} == Vec3(0, 0, 9e-6f));
    EXPECT_TRUE(Vec3{} != Vec3(0, 0, 1.1e-5f));
}

TEST(RotateTowards, LandsBitExactlyOnTheTarget) {
    // The door opening to a yaw of 45 at 400 degrees per second, 60 frames per second.
    const Quat target = Quat::euler(0, 45, 0);
    Quat q = Quat::identity();
    int frames = 0;
    while (!q.exactly(target) && frames < 100) {
        q = rotate_towards(q, target, 400.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // 45 / 6.67 -> 6.75 steps
    EXPECT_EQ(q.x, target.x);
    EXPECT_EQ(q.y, target.y);
    EXPECT_EQ(q.z, target.z);
    EXPECT_EQ(q.w, target.w);
    // A partial step moves exactly the step.
    EXPECT_NEAR(angle(Quat::identity(), rotate_towards(Quat::identity(), target, 10)), 10, 1e-3f);
}

TEST(RotateTowards, NegativeStepTurnsAway) {
    Quat from = Quat::euler(0, 30, 0), to = Quat::euler(0, 60, 0);
    Quat q = rotate_towards(from, to, -5);
    EXPECT_NEAR(angle(q, to), 35.0f, 1e-3f);
    EXPECT_TRUE(same_rotation(q, Quat::euler(0, 25, 0)));
}

TEST(Quaternions, AngleInverseFromToAndAngleAxis) {
    EXPECT_NEAR(angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(angle(Quat::euler(0, 350, 0), Quat::euler(0, 10, 0)), 20.0f, 1e-3f);
    Quat q = Quat::euler(15, -60, 100);
    EXPECT_EQ(angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f);
    EXPECT_TRUE(same_rotation(q * inverse(q), Quat::identity()));

    const struct {
        Vec3 from, to;
    } cases[] = {
        {Vec3::forward(), Vec3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}}, {Vec3::up(), Vec3::up()},
        {Vec3::forward(), Vec3::back()},  // opposite: any perpendicular axis
        {Vec3::right(), Vec3::left()},    {{0, 2, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        Quat r = from_to_rotation(c.from, c.to);
        ASSERT_TRUE(finite(r));
        EXPECT_TRUE(near3(r * c.from.normalized(), c.to.normalized(), 1e-5f)) << c.to.x;
    }
    EXPECT_TRUE(from_to_rotation(Vec3::zero(), Vec3::up()).exactly(Quat::identity()));

    float deg;
    Vec3 axis;
    to_angle_axis(Quat::angle_axis(70, {0, -2, 0}), deg, axis);
    EXPECT_NEAR(deg, 70.0f, 1e-3f);
    EXPECT_TRUE(near3(axis, Vec3::down()));
}
