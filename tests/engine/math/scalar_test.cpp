// Scalar helpers: single-precision interpolation, wrapping, move-toward, damping, noise.
#include "engine/math/mathf.h"
#include "engine/math/vector.h"
#include "tests/engine/math/math_testing.h"

#include <cmath>

using namespace engine;
using engine::testing::same_angle;

TEST(Lerp, IsAPlusBMinusATimesClampedT) {
    EXPECT_EQ(lerp(2.0f, 10.0f, 0.25f), 4.0f);
    // t is clamped to 0..1, so 3 acts as 1 and -1 as 0.
    EXPECT_EQ(lerp(2.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(lerp(2.0f, 10.0f, -1.0f), 2.0f);
    EXPECT_EQ(lerp_unclamped(2.0f, 10.0f, 1.5f), 14.0f);
    // a + (b - a) * 1 need not be b: the formula is kept, not "fixed".
    EXPECT_NE(lerp(-0.3f, 0.9f, 1.0f), 0.9f);
    EXPECT_EQ(lerp(-0.3f, 0.9f, 1.0f), -0.3f + (0.9f - -0.3f));
}

// The camera's field of view eases toward 65 each frame by lerp(fov, 65, dt * 5). In single
// precision the step becomes smaller than half an ulp a few ulps short of 65, so the value
// gets stuck there and an exact test against 65 never succeeds. Game logic depends on this.
TEST(Lerp, FieldOfViewApproachGetsStuckAFewUlpsShort) {
    // With t = dt * 5 = 1/12, a gap of k ulps gives a step of k/12 ulp. From about six ulps on,
    // the step is no more than half an ulp and rounds away, so the checks below accept a small
    // range of gaps instead of one fixed count.
    const float dt = 1.0f / 60.0f;
    float fov = 72.0f;
    bool ever_exact = false;
    for (int i = 0; i < 100000; ++i) {
        fov = lerp(fov, 65.0f, dt * 5.0f);
        if (fov == 65.0f) ever_exact = true;
    }
    EXPECT_FALSE(ever_exact);
    EXPECT_GT(fov, 65.0f);
    EXPECT_EQ(lerp(fov, 65.0f, dt * 5.0f), fov);  // a fixed point: no further progress
    int ulps = 0;
    // Walks the representable floats from 65 up to fov, so the count is the gap in ulps.
    for (float x = 65.0f; x < fov; x = std::nextafter(x, 100.0f)) ++ulps;
    EXPECT_GE(ulps, 1);
    EXPECT_LE(ulps, 8);
    // Held by a float, the set value stays exactly what was set.
    volatile float stored = 65.0f;
    EXPECT_EQ(stored, 65.0f);
}

TEST(Lerp, VectorsClampTAndMatchTheScalarFormula) {
    Vec3 a{-0.3f, 1, 2}, b{0.9f, -5, 2.5f};
    // The reference is lerp at t = 1, not b, because x uses the -0.3 to 0.9 pair whose formula
    // misses its end. At t = 0 the added term is zero, so the start can be compared with a itself.
    EXPECT_TRUE(lerp(a, b, 4.0f).exactly(lerp(a, b, 1.0f)));
    EXPECT_TRUE(lerp(a, b, -2.0f).exactly(a));
    Vec3 m = lerp(a, b, 0.3f);
    EXPECT_EQ(m.x, lerp(a.x, b.x, 0.3f));
    EXPECT_EQ(m.y, lerp(a.y, b.y, 0.3f));
    EXPECT_TRUE(lerp_unclamped(a, b, 2.0f).exactly(
        {lerp_unclamped(a.x, b.x, 2), lerp_unclamped(a.y, b.y, 2), lerp_unclamped(a.z, b.z, 2)}));
}

TEST(Scalar, ClampInverseLerpSmoothStepSignApproximately) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(7, 0, 3), 3);
    EXPECT_EQ(clamp(5.5f, 0, 3), 3.0f);  // float value, int bounds: the float clamp
    EXPECT_EQ(clamp(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    // The result is clamped, so 25 gives 1. A descending range works too: (15 - 20) / (10 - 20) =
    // 0.5. The range 5..5 has no width and must give 0 rather than divide by zero.
    EXPECT_EQ(inverse_lerp(10, 20, 15), 0.5f);
    EXPECT_EQ(inverse_lerp(10, 20, 25), 1.0f);
    EXPECT_EQ(inverse_lerp(20, 10, 15), 0.5f);
    EXPECT_EQ(inverse_lerp(5, 5, 9), 0.0f);

    // Each row is t and 3t^2 - 2t^3 with t clamped: 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const float st[][2] = {{-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {1, 1}, {3, 1}};
    for (auto& c : st) EXPECT_FLOAT_EQ(smooth_step(c[0]), c[1]) << c[0];
    EXPECT_FLOAT_EQ(smooth_step(10.0f, 20.0f, 0.5f), 15.0f);

    // Both zeros count as positive, so a result of 1 does not mean the input was above zero.
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(-0.0f), 1.0f);
    EXPECT_EQ(sign(-2.0f), -1.0f);

    // The tolerance scales with the operands: 0.5 is accepted at 1e6, while 1e-5 is refused at 1.
    // Near zero it shrinks to almost nothing, so even 1e-30 differs from 0.
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.00001f));
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(approximately(0.0f, 0.0f));
    EXPECT_FALSE(approximately(0.0f, 1e-30f));
}

TEST(Wrap, RepeatPingPongDeltaAngle) {
    // Rows are value, length, expected. Negative values wrap up from the top: -0.5 with length 2
    // gives 1.5. For -1e-9 the sum 1 - 1e-9 rounds to 1.0f, which is outside the range, so 0 is
    // required. Length 0 gives 0.
    const float rep[][3] = {{5.5f, 2, 1.5f},   {-0.5f, 2, 1.5f}, {2, 2, 0},  {370, 360, 10},
                            {-90, 360, 270},   {1.25f, 1, 0.25f}, {0, 1, 0}, {-1e-9f, 1, 0},
                            {3, 0, 0}};
    for (auto& c : rep) EXPECT_FLOAT_EQ(repeat(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    // [0, 1) is half-open for every input.
    for (float t = -50.0f; t < 50.0f; t += 0.0137f) {
        float r = repeat(t, 1.0f);
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }

    // With length 2 the pattern has period 4: 3 is on the way back down at 1, and -1 mirrors to 1.
    const float pp[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {-1, 1}};
    for (auto& c : pp) EXPECT_FLOAT_EQ(ping_pong(c[0], 2.0f), c[1]) << c[0];

    // The result lies in (-180, 180]: a half turn is +180 whichever way it is written (180, -180,
    // 540), and 190 becomes -170.
    const float da[][3] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180},
                           {0, 540, 180}, {0, 190, -170}, {720, 5, 5},   {-30, 30, 60}};
    for (auto& c : da) EXPECT_FLOAT_EQ(delta_angle(c[0], c[1]), c[2]) << c[0] << " " << c[1];

    // The result is the start plus a part of the short delta and is not wrapped: 350 + 20 * 0.5 =
    // 360. With t clamped to 1, 10 to 350 ends at 10 - 20 = -10, not at 350.
    EXPECT_FLOAT_EQ(lerp_angle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(lerp_angle(10, 350, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(lerp_angle(10, 350, 4.0f), -10.0f);
}

TEST(MoveTowards, LandsBitExactlyAndNegativeStepsMoveAway) {
    const struct {
        float from, to, step, expected;
    } cases[] = {
        {0, 10, 3, 3},
        {9, 10, 3, 10},
        {10, 0, 4, 6},
        {0, 10, -3, -3},  // away from the target
        {10, 0, -1, 11},
        {5, 5, 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(move_towards(c.from, c.to, c.step), c.expected) << c.from << " " << c.step;

    // Repeated steps reach a target that no sum of steps hits exactly.
    const float target = 0.3f;
    // Four steps give about 0.28; the remaining 0.02 is less than a step, so the fifth call must
    // return the target itself. The limit on n ends the loop if it does not.
    float v = 0.0f;
    int n = 0;
    while (v != target && n < 100) {
        v = move_towards(v, target, 0.07f);
        ++n;
    }
    EXPECT_EQ(v, target);
    EXPECT_EQ(n, 5);
}

TEST(MoveTowards, AnglesGoTheShortWayAndLandOnTheTarget) {
    // A partial step goes along the short delta of +20 and stays unwrapped. A step that covers the
    // whole delta returns the target as it was passed in, which lets callers test for arrival with
    // ==.
    EXPECT_FLOAT_EQ(move_towards_angle(350, 10, 5), 355);
    EXPECT_EQ(move_towards_angle(350, 10, 30), 10.0f);  // the target itself, not 370
    EXPECT_FLOAT_EQ(move_towards_angle(10, 350, 5), 5);
    EXPECT_FLOAT_EQ(move_towards_angle(0, 90, -10), -10);
    float a = 0;
    int n = 0;
    while (a != 45.0f && n < 100) {
        // About 6.67 degrees a step: 45 / 6.67 = 6.75, hence seven calls, the last one shortened.
        a = move_towards_angle(a, 45.0f, 400.0f / 60.0f);
        ++n;
    }
    EXPECT_EQ(a, 45.0f);
    EXPECT_EQ(n, 7);
}

TEST(MoveTowards, VectorsLandBitExactly) {
    const Vec3 target{0.1f, 0.2f, 0.3f};
    Vec3 p{5, -3, 2};
    int n = 0;
    while (!p.exactly(target) && n < 1000) {
        p = move_towards(p, target, 0.25f);
        ++n;
    }
    EXPECT_TRUE(p.exactly(target));
    // The start is about 6.09 from the target, and 6.09 / 0.25 = 24.4, so 25 steps: the length of
    // the whole move is limited, not each component.
    EXPECT_EQ(n, static_cast<int>(std::ceil(distance({5, -3, 2}, target) / 0.25f)));
    Vec3 away = move_towards(Vec3{}, Vec3{0, 0, 10}, -2);
    EXPECT_TRUE(engine::testing::near3(away, {0, 0, -2}));
    Vec2 q = move_towards(Vec2{0, 0}, Vec2{0.1f, 0.7f}, 5);
    EXPECT_TRUE(q == Vec2(0.1f, 0.7f));
}

TEST(SmoothDamp, ApproachesWithoutOvershootAndIsSafeAtZero) {
    float v = 0, x = 0;
    float prev = x;
    for (int i = 0; i < 600; ++i) {
        // v is read and updated by each call, so the caller must keep it between frames and use
        // one variable per damped value.
        x = smooth_damp(x, 10.0f, v, 0.3f, 1.0f / 60);
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    // Smoothing time 0 gets there almost at once, finitely.
    v = 0;
    x = smooth_damp(0.0f, 10.0f, v, 0.0f, 1.0f / 60);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(v));
    EXPECT_NEAR(x, 10.0f, 1e-2f);

    // dt 0 (time scale 0) leaves value and velocity alone.
    v = 3.0f;
    // The nonzero starting velocity tells "left alone" apart from "reset to 0".
    EXPECT_EQ(smooth_damp(4.0f, 10.0f, v, 0.3f, 0.0f), 4.0f);
    EXPECT_EQ(v, 3.0f);
    v = 0.0f;
    // Smoothing time and dt are both zero here, the case where a plain quotient would be 0/0.
    EXPECT_EQ(smooth_damp(10.0f, 10.0f, v, 0.0f, 0.0f), 10.0f);
    EXPECT_EQ(v, 0.0f);

    // The speed cap holds.
    v = 0;
    x = 0;
    for (int i = 0; i < 60; ++i) {
        x = smooth_damp(x, 1000.0f, v, 1.0f, 1.0f / 60, 10.0f);
        ASSERT_LE(v, 10.0f + 1e-3f);
    }
    // At no more than 10 units a second, one second of frames covers about 10 units, however far
    // away the target is.
    EXPECT_LT(x, 11.0f);
}

TEST(SmoothDamp, AnglesTakeTheShorterWayRound) {
    const struct {
        float from, to;
        float direction;
    } cases[] = {{350, 10, +1}, {10, 350, -1}, {0, 270, -1}, {-170, 170, -1}, {720, 30, +1}};
    for (const auto& c : cases) {
        float v = 0, a = c.from;
        a = smooth_damp_angle(a, c.to, v, 0.3f, 1.0f / 60);
        EXPECT_GT((a - c.from) * c.direction, 0.0f) << c.from << " -> " << c.to;
        EXPECT_GT(v * c.direction, 0.0f);
        for (int i = 0; i < 600; ++i) a = smooth_damp_angle(a, c.to, v, 0.3f, 1.0f / 60);
        // The damped angle is not wrapped: 350 to 10 settles near 370. So arrival is checked with
        // same_angle, while the plain difference below would expose a jump to 10, which is 340
        // away from the start.
        EXPECT_TRUE(same_angle(a, c.to, 1e-2f)) << a;
        // Never more than the short distance away from the start.
        EXPECT_LE(std::fabs(a - c.from), 180.0f);
    }
    float v = 0;
    float a = smooth_damp_angle(350, 10, v, 0.0f, 1.0f / 60);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(v));
    EXPECT_TRUE(same_angle(a, 10, 0.1f));
    v = 0;
    EXPECT_EQ(smooth_damp_angle(350, 10, v, 0.0f, 0.0f), 350.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(SmoothDamp, VectorsSettleOnTheTarget) {
    Vec3 v{}, p{0, 0, 0};
    const Vec3 target{3, -4, 12};
    for (int i = 0; i < 600; ++i) {
        p = smooth_damp(p, target, v, 0.2f, 1.0f / 60);
        // The target is 13 from the origin, since 9 + 16 + 144 = 169, and the motion starts at the
        // origin.
        ASSERT_LE(distance(p, Vec3{}), 13.0f + 1e-4f);  // never past the target
    }
    EXPECT_TRUE(engine::testing::near3(p, target, 1e-3f));
    EXPECT_TRUE(smooth_damp(p, target, v, 0.2f, 0.0f).exactly(p));
}

TEST(PerlinNoise, SmoothRepeatableAndWithinZeroToOne) {
    // The limits start reversed, so the samples themselves set both.
    float lo = 1, hi = 0;
    for (float y = -20; y < 20; y += 0.173f)
        for (float x = -20; x < 20; x += 0.191f) {
            float n = perlin_noise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::fmin(lo, n);
            hi = std::fmax(hi, n);
            // A change below 0.01 over 0.001 allows a slope of up to 10 but catches jumps at cell
            // borders.
            ASSERT_LT(std::fabs(perlin_noise(x + 1e-3f, y) - n), 0.01f);  // continuous
        }
    EXPECT_LT(lo, 0.25f);  // actually varies over the range
    EXPECT_GT(hi, 0.75f);
    EXPECT_FLOAT_EQ(perlin_noise(3, 7), 0.5f);  // lattice points
    EXPECT_EQ(perlin_noise(1.3f, 2.7f), perlin_noise(1.3f, 2.7f));
    EXPECT_NE(perlin_noise(1.3f, 2.7f), perlin_noise(2.7f, 1.3f));
    EXPECT_TRUE(std::isfinite(perlin_noise(123456.7f, -98765.4f)));
}
