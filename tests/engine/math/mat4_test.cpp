// 4x4 matrices: TRS and inverse, projection depth signs, the look-at view.
#include "engine/math/mat4.h"
#include "tests/engine/math/math_testing.h"

using namespace engine;
using engine::testing::near3;

namespace {
::testing::AssertionResult is_identity(const Mat4& m, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float want = r == c ? 1.0f : 0.0f;
            if (std::fabs(m.at(r, c) - want) > tol)
                return ::testing::AssertionFailure() << "entry " << r << "," << c << " = " << m.at(r, c);
        }
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(Mat4, TrsTimesInverseIsIdentity) {
    const struct {
        Vec3 pos, euler, scale;
        float tol;  // float rounding grows with |position| / scale
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0},
        {{10, -3, 250}, {0, 45, 0}, {1, 1, 1}, 1e-4f},
        {{-7, 2, 0.5f}, {30, 200, -15}, {2, 0.5f, 3}, 1e-5f},
        {{1, 2, 3}, {89, 10, 0}, {-1, 1, 1}, 1e-5f},  // mirrored
        {{1000, 50, -2000}, {10, 20, 30}, {0.01f, 0.01f, 0.01f}, 0.05f},
    };
    for (const auto& c : cases) {
        Mat4 m = Mat4::trs(c.pos, Quat::euler(c.euler), c.scale);
        EXPECT_TRUE(is_identity(m * m.inverse(), c.tol)) << c.pos.x;
        EXPECT_TRUE(is_identity(m.inverse() * m, c.tol)) << c.pos.x;
    }
}

TEST(Mat4, TrsScalesThenRotatesThenMoves) {
    Vec3 pos{5, 1, -2};
    Quat rot = Quat::euler(10, 70, -20);
    Vec3 s{2, 3, 0.5f};
    Mat4 m = Mat4::trs(pos, rot, s);
    for (Vec3 p : {Vec3{1, 0, 0}, Vec3{0.3f, -2, 4}}) {
        EXPECT_TRUE(near3(m.multiply_point3x4(p), pos + rot * scale(s, p), 1e-4f));
        EXPECT_TRUE(near3(m.multiply_point(p), pos + rot * scale(s, p), 1e-4f));
        EXPECT_TRUE(near3(m.multiply_vector(p), rot * scale(s, p), 1e-4f));  // no translation
    }
    Mat4 composed = Mat4::translate(pos) * Mat4::rotate(rot) * Mat4::scale(s);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(composed.m[i], m.m[i], 1e-5f) << i;
    EXPECT_TRUE(near3(m.get_position(), pos, 0));
    // Column-major storage: translation in elements 12..14.
    EXPECT_EQ(Mat4::translate({7, 8, 9}).m[13], 8.0f);
    Mat4 t = m.transpose();
    EXPECT_EQ(t.at(0, 3), m.at(3, 0));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.transpose().m[i], m.m[i]);
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-4f);
}

TEST(Mat4, SingularInverseIsZeroNotNaN) {
    Mat4 inv = Mat4::scale({0, 1, 1}).inverse();
    for (float v : inv.m) EXPECT_EQ(v, 0.0f);
}

TEST(Mat4, PerspectiveDepthSignAndRange) {
    const float near_z = 0.3f, far_z = 1000.0f;
    Mat4 p = Mat4::perspective(60.0f, 16.0f / 9.0f, near_z, far_z);
    Vec4 front = p * Vec4{0, 0, 10, 1};
    Vec4 behind = p * Vec4{0, 0, -10, 1};
    EXPECT_GT(front.w, 0.0f);
    EXPECT_LT(behind.w, 0.0f);
    EXPECT_GT(front.z / front.w, -1.0f);
    EXPECT_LT(front.z / front.w, 1.0f);
    EXPECT_NEAR(p.multiply_point({0, 0, near_z}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.multiply_point({0, 0, far_z}).z, 1.0f, 1e-4f);
    // Left-handed: right of the view is +x on screen, above it +y.
    EXPECT_GT(p.multiply_point({1, 0, 5}).x, 0.0f);
    EXPECT_GT(p.multiply_point({0, 1, 5}).y, 0.0f);
    // The top edge of a 60 degree view sits at the clip edge.
    EXPECT_NEAR(p.multiply_point({0, std::tan(30 * kDeg2Rad) * 5, 5}).y, 1.0f, 1e-5f);

    Mat4 o = Mat4::orthographic(-2, 2, -1, 1, 0.5f, 10);
    EXPECT_TRUE(near3(o.multiply_point({2, 1, 10}), {1, 1, 1}, 1e-5f));
    EXPECT_TRUE(near3(o.multiply_point({-2, -1, 0.5f}), {-1, -1, -1}, 1e-5f));
}

TEST(Mat4, LookAtPutsTheTargetOnForwardZ) {
    const struct {
        Vec3 eye, target;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 0}},
        {{3, 2, 1}, {-4, 5, 10}},
        {{0, 10, 0}, {0, 0, 0.001f}},
        {{1, 1, 1}, {1, 6, 1}},  // straight up: up vector parallel to the view
    };
    for (const auto& c : cases) {
        Mat4 v = Mat4::look_at(c.eye, c.target);
        for (float e : v.m) ASSERT_TRUE(std::isfinite(e));
        EXPECT_TRUE(near3(v.multiply_point(c.target), {0, 0, distance(c.eye, c.target)}, 1e-3f));
        EXPECT_TRUE(near3(v.multiply_point(c.eye), Vec3::zero(), 1e-4f));
    }
    // A camera at the origin looking along +Z is the identity; something to its right is +x.
    EXPECT_TRUE(is_identity(Mat4::look_at({}, {0, 0, 1}), 1e-6f));
    Mat4 v = Mat4::look_at({0, 0, 0}, {10, 0, 0});  // looking along +X: +Z is then to the left
    EXPECT_LT(v.multiply_point({0, 0, 1}).x, 0.0f);
    // View then projection: in front positive depth, behind negative.
    Mat4 vp = Mat4::perspective(60, 1, 0.1f, 100) * Mat4::look_at({0, 2, -5}, {0, 2, 0});
    EXPECT_GT((vp * Vec4{0, 2, 3, 1}).w, 0.0f);
    EXPECT_LT((vp * Vec4{0, 2, -9, 1}).w, 0.0f);
}
