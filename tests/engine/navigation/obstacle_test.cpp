#include <gtest/gtest.h>

#include <cmath>

#include "nav_fixture.h"

using namespace engine;
using namespace navtest;

namespace {

NavMeshObstacle* add_obstacle(Vec3 at, bool carve, float yaw = 0) {
    // Configured while inactive, as a copied template would be, then switched on.
    auto* go = GameObject::create("parked car");
    go->set_active(false);
    go->transform().set_position(at);
    go->transform().set_euler_angles({0, yaw, 0});
    auto* o = go->add_component<NavMeshObstacle>();
    o->shape = NavMeshObstacle::Shape::Box;
    o->size = {2, 1.5f, 4.5f};
    o->carve = carve;
    go->set_active(true);
    return o;
}

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// The lane at z = 6 is straight until a car parks across it.
TEST(NavObstacle, CarvedObstacleDivertsThePathAndDisablingRestoresIt) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-7, 0, 6});
    ASSERT_TRUE(a->set_destination({7, 0, 6}));
    EXPECT_NEAR(a->remaining_distance(), 14.0f, 0.05f);

    NavMeshObstacle* car = add_obstacle({0, 0.75f, 6}, true);
    // Carved at once: the same frame's plan goes around.
    ASSERT_TRUE(a->set_destination({7, 0, 6}));
    EXPECT_GT(a->remaining_distance(), 14.5f);
    for (Vec3 c : a->path_corners()) EXPECT_FALSE(std::fabs(c.x) < 1 && std::fabs(c.z - 6) < 2.25f);
    NavHit hit;
    EXPECT_FALSE(navigation::sample_position({0, 0, 6}, 0.5f, navigation::kAllAreas, &hit));

    bool entered = false;
    for (int i = 0; i < 60 * 8; ++i) {
        eng.frame(1.0f / 60);
        const Vec3 p = a->transform().position();
        entered = entered || (std::fabs(p.x) < 1 && std::fabs(p.z - 6) < 2.25f);
    }
    EXPECT_FALSE(entered);
    EXPECT_LT(flat_distance(a->transform().position(), {7, 0, 6}), 0.3f);

    car->set_enabled(false);
    ASSERT_TRUE(a->set_destination({-7, 0, 6}));
    EXPECT_NEAR(a->remaining_distance(), 14.0f, 0.1f);
    EXPECT_TRUE(navigation::sample_position({0, 0, 6}, 0.5f, navigation::kAllAreas, &hit));
}

// The same destination asked for frame after frame: where its path ends follows the mesh as
// a car parks on the spot and leaves it.
TEST(NavObstacle, ARepeatedDestinationEndsWhereTheMeshNowAllows) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-7, 0, 6});
    const Vec3 spot{0, 0, 6};
    const auto end_of_path = [&] {
        EXPECT_TRUE(a->set_destination(spot));
        const std::vector<Vec3> c = a->path_corners();
        return c.empty() ? Vec3{1e6f, 0, 0} : c.back();
    };
    for (int i = 0; i < 3; ++i) EXPECT_LT(flat_distance(end_of_path(), spot), 0.05f);
    NavMeshObstacle* car = add_obstacle({0, 0.75f, 6}, true);
    for (int i = 0; i < 3; ++i) {
        const Vec3 end = end_of_path();
        EXPECT_FALSE(std::fabs(end.x) < 0.9f && std::fabs(end.z - 6) < 2.1f) << "inside the parked car";
        eng.frame(1.0f / 60);
    }
    car->set_enabled(false);
    EXPECT_LT(flat_distance(end_of_path(), spot), 0.05f);
}

TEST(NavObstacle, CarvedBoxFollowsItsTurn) {
    // A car turned 90 degrees lies along x: it blocks (2, 6) and leaves (0, 8) free.
    Engine eng;
    build_fixture();
    add_obstacle({0, 0.75f, 6}, true, 90);
    NavHit hit;
    EXPECT_FALSE(navigation::sample_position({2, 0, 6}, 0.3f, navigation::kAllAreas, &hit));
    EXPECT_TRUE(navigation::sample_position({0, 0, 8}, 0.3f, navigation::kAllAreas, &hit));
}

TEST(NavObstacle, CarvedObstacleThatMovesRecuts) {
    Engine eng;
    build_fixture();
    NavMeshObstacle* car = add_obstacle({0, 0.75f, 6}, true);
    eng.frame(1.0f / 60);
    NavHit hit;
    EXPECT_FALSE(navigation::sample_position({0, 0, 6}, 0.3f, navigation::kAllAreas, &hit));
    car->transform().set_position({-6, 0.75f, -6});
    eng.frame(1.0f / 60);
    EXPECT_TRUE(navigation::sample_position({0, 0, 6}, 0.3f, navigation::kAllAreas, &hit));
    EXPECT_FALSE(navigation::sample_position({-6, 0, -6}, 0.3f, navigation::kAllAreas, &hit));
}

TEST(NavObstacle, UncarvedObstacleIsAvoidedBySteering) {
    Engine eng;
    build_fixture();
    auto* go = GameObject::create("hero");
    go->set_active(false);
    go->transform().set_position({0, 0, 6});
    auto* o = go->add_component<NavMeshObstacle>();
    o->shape = NavMeshObstacle::Shape::Cylinder;
    o->radius = 0.5f;
    o->height = 1.8f;
    go->set_active(true);
    NavMeshAgent* a = add_agent({-7, 0, 6}, 2);
    a->radius = 0.4f;
    ASSERT_TRUE(a->set_destination({7, 0, 6}));
    // Not carved: the planned path stays straight...
    EXPECT_NEAR(a->remaining_distance(), 14.0f, 0.05f);
    float closest = 1e9f;
    for (int i = 0; i < 60 * 10; ++i) {
        eng.frame(1.0f / 60);
        closest = std::min(closest, flat_distance(a->transform().position(), {0, 0, 6}));
    }
    // ...but the agent steers around the obstacle instead of through it.
    EXPECT_GT(closest, 0.75f);
    EXPECT_LT(flat_distance(a->transform().position(), {7, 0, 6}), 0.4f);
    // Disabled, the obstacle is walked through.
    o->set_enabled(false);
    ASSERT_TRUE(a->warp({7, 0, 6}));
    ASSERT_TRUE(a->set_destination({-7, 0, 6}));
    closest = 1e9f;
    for (int i = 0; i < 60 * 10; ++i) {
        eng.frame(1.0f / 60);
        closest = std::min(closest, flat_distance(a->transform().position(), {0, 0, 6}));
    }
    EXPECT_LT(closest, 0.3f);
}

TEST(NavObstacle, CrowdingAgentsKeepApart) {
    // Two agents walking head-on along one line pass each other instead of overlapping.
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-7, 0, 6}, 1.5f);
    NavMeshAgent* b = add_agent({7, 0, 6}, 1.5f);
    ASSERT_TRUE(a->set_destination({7, 0, 6}));
    ASSERT_TRUE(b->set_destination({-7, 0, 6}));
    float closest = 1e9f;
    for (int i = 0; i < 60 * 14; ++i) {
        eng.frame(1.0f / 60);
        closest = std::min(closest, flat_distance(a->transform().position(), b->transform().position()));
    }
    EXPECT_GT(closest, 0.6f);
    EXPECT_LT(flat_distance(a->transform().position(), {7, 0, 6}), 0.5f);
    EXPECT_LT(flat_distance(b->transform().position(), {-7, 0, 6}), 0.5f);
}
