#include <gtest/gtest.h>

#include <cmath>

#include "nav_fixture.h"

using namespace engine;
using namespace navtest;

TEST(NavSample, FindsTheNearestPointWithinTheRadius) {
    Engine eng;
    build_fixture();
    // A sidewalk strip beside the ground plane, 1 m higher than the street.
    add_plane(3, NavArea::Sidewalk, {16, 0, 0});
    const std::uint32_t ground = navigation::area_mask({NavArea::Ground});
    const std::uint32_t sidewalk = navigation::area_mask({NavArea::Sidewalk});
    struct Case {
        Vec3 point;
        float radius;
        std::uint32_t mask;
        bool hit;
        Vec3 expect;
        NavArea area;
    };
    const Case cases[] = {
        {{3, 5, 3}, 10, navigation::kAllAreas, true, {3, 0, 3}, NavArea::Ground},   // straight below
        {{3, 5, 3}, 4, navigation::kAllAreas, false, {}, NavArea::NotWalkable},     // 5 m away
        {{0, 0, 0}, 1, navigation::kAllAreas, false, {}, NavArea::NotWalkable},     // inside the box
        {{0, 2.2f, 0}, 0.5f, navigation::kAllAreas, false, {}, NavArea::NotWalkable},  // its roof
        {{0, 0, 0}, 3, navigation::kAllAreas, true, {}, NavArea::Ground},           // its edge
        {{16, 0.5f, 0}, 1, navigation::kAllAreas, true, {16, 0, 0}, NavArea::Sidewalk},
        {{16, 0.5f, 0}, 1, ground, false, {}, NavArea::NotWalkable},                // area masked out
        {{8, 0, 0}, 2, sidewalk, false, {}, NavArea::NotWalkable},
        {{8, 0, 0}, 2, ground, true, {8, 0, 0}, NavArea::Ground},
        {{8, 0, 0}, -1, navigation::kAllAreas, false, {}, NavArea::NotWalkable},     // bad radius
        {{NAN, 0, 0}, 5, navigation::kAllAreas, false, {}, NavArea::NotWalkable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z
                                        << " r=" << c.radius);
        NavHit h;
        const bool ok = navigation::sample_position(c.point, c.radius, c.mask, &h);
        ASSERT_EQ(ok, c.hit);
        EXPECT_EQ(h.hit, c.hit);
        if (c.hit) {
            EXPECT_LE(h.distance, c.radius);
            EXPECT_NEAR(h.distance, distance(h.position, c.point), 1e-4f);
            EXPECT_EQ(h.area, c.area);
            EXPECT_EQ(h.mask, navigation::area_bit(c.area));
            if (!(c.expect == Vec3{})) {
                EXPECT_NEAR(h.position.x, c.expect.x, 0.05f);
                EXPECT_NEAR(h.position.y, c.expect.y, 0.25f);
                EXPECT_NEAR(h.position.z, c.expect.z, 0.05f);
            } else {
                // The box's eroded edge: outside the building, within the radius.
                EXPECT_GE(std::max(std::fabs(h.position.x), std::fabs(h.position.z)), 2.0f);
            }
        } else {
            // The documented failure: the query point comes back unchanged (never a zero
            // vector, never infinity), with an infinite distance and no area.
            if (std::isfinite(c.point.x)) {
                EXPECT_TRUE(h.position.exactly(c.point));
            }
            EXPECT_TRUE(std::isinf(h.distance));
            EXPECT_EQ(h.mask, 0u);
            EXPECT_EQ(h.area, NavArea::NotWalkable);
        }
    }
}

TEST(NavSample, FailedSampleSentToAnAgentLeavesItWithoutAPath) {
    // The flee step picks a random point, samples it and walks there; "arrived" (remaining
    // distance not above the stopping distance) makes it pick again. A failed sample must lead
    // there too, never to a zero vector or an endless walk.
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, -6});
    NavHit h;
    const Vec3 far{60, 0, 60};
    ASSERT_FALSE(navigation::sample_position(far, 5, navigation::kAllAreas, &h));
    EXPECT_FALSE(h.position.exactly(Vec3{}));
    EXPECT_FALSE(a->set_destination(h.position));
    EXPECT_FALSE(a->remaining_distance() > a->stopping_distance);
}

TEST(NavSample, NoMeshMeansNoHit) {
    Engine eng;  // an empty scene: nothing walkable to bake
    NavHit h;
    EXPECT_FALSE(navigation::sample_position({1, 2, 3}, 100, navigation::kAllAreas, &h));
    EXPECT_TRUE(h.position.exactly(Vec3{1, 2, 3}));
    EXPECT_FALSE(navigation::debug_geometry().triangles.size() > 0);
}

TEST(NavDebug, DrawsTheMeshAreasAndAgentPaths) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, 0});
    ASSERT_TRUE(a->set_destination({6, 0, 0}));
    const NavDebugGeometry g = navigation::debug_geometry();
    ASSERT_FALSE(g.triangles.empty());
    EXPECT_EQ(g.triangles.size(), g.triangle_areas.size() * 3);
    // Triangles cover the plane minus the building: none inside the footprint.
    float area = 0;
    for (std::size_t i = 0; i < g.triangles.size(); i += 3) {
        const Vec3 c = (g.triangles[i] + g.triangles[i + 1] + g.triangles[i + 2]) / 3.0f;
        EXPECT_FALSE(std::fabs(c.x) < 2 && std::fabs(c.z) < 2);
        area += cross(g.triangles[i + 1] - g.triangles[i], g.triangles[i + 2] - g.triangles[i])
                    .magnitude() * 0.5f;
    }
    // The plane loses the agent radius (two cells) plus the ledge cell at its rim, the building
    // grows by the radius.
    const float expected = 18.5f * 18.5f - 5.0f * 5.0f;
    EXPECT_NEAR(area, expected, 4.0f);
    ASSERT_GE(g.path_lines.size(), 4u);
    EXPECT_EQ(g.path_lines.size() % 2, 0u);
    EXPECT_LT(distance(g.path_lines.front(), {-6, 0, 0}), 0.3f);
    EXPECT_LT(distance(g.path_lines.back(), {6, 0, 0}), 0.3f);
}
