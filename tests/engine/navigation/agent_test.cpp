#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "nav_fixture.h"

using namespace engine;
using namespace navtest;

namespace {

bool inside_box(Vec3 p, float half_x, float half_z, Vec3 c = {}) {
    return std::fabs(p.x - c.x) < half_x && std::fabs(p.z - c.z) < half_z;
}

float path_length(const std::vector<Vec3>& c) {
    float l = 0;
    for (std::size_t i = 1; i < c.size(); ++i) l += distance(c[i - 1], c[i]);
    return l;
}

float flat_length(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

TEST(NavAgent, WalksAroundTheBoxAndArrives) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, 0});
    ASSERT_TRUE(a->set_destination({6, 0, 0}));
    bool entered = false;
    for (int i = 0; i < 60 * 10 && a->remaining_distance() > 0.05f; ++i) {
        eng.frame(1.0f / 60);
        entered = entered || inside_box(a->transform().position(), 2, 2);
    }
    EXPECT_FALSE(entered);
    EXPECT_LT(distance(a->transform().position(), {6, 0, 0}), 0.3f);
    EXPECT_TRUE(a->has_path());
}

TEST(NavAgent, RemainingDistanceIsValidInTheFrameTheDestinationIsSet) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, 0});
    eng.frame(1.0f / 60);
    std::vector<Vec3> expected;
    ASSERT_TRUE(world().calculate_path({-6, 0, 0}, {6, 0, 0}, navigation::kAllAreas, &expected));

    ASSERT_TRUE(a->set_destination({6, 0, 0}));
    // No frame in between: the path exists and is measured around the box.
    EXPECT_TRUE(a->has_path());
    EXPECT_NEAR(a->remaining_distance(), path_length(expected), 0.05f);
    EXPECT_GT(a->remaining_distance(), 12.5f);
    EXPECT_GT(flat_length(a->desired_velocity()), 0.0f);

    // A new destination in a later frame replaces the figure at once as well.
    eng.run_frames(10);
    ASSERT_TRUE(a->set_destination(a->transform().position() + Vec3{0, 0, -3}));
    EXPECT_NEAR(a->remaining_distance(), 3.0f, 0.1f);
}

TEST(NavAgent, DesiredVelocityLengthFollowsSpeedOnOpenGround) {
    for (float speed : {0.5f, 0.9f, 1.5f, 3.5f}) {
        SCOPED_TRACE(speed);
        Engine eng;
        build_fixture();
        NavMeshAgent* a = add_agent({-8, 0, -7}, speed);
        ASSERT_TRUE(a->set_destination({8, 0, -7}));
        EXPECT_NEAR(flat_length(a->desired_velocity()), speed, 1e-4f) << "same frame";
        for (int i = 0; i < 30; ++i) {
            eng.frame(1.0f / 60);
            EXPECT_NEAR(flat_length(a->desired_velocity()), speed, 1e-3f) << "frame " << i;
            EXPECT_GT(a->desired_velocity().x, 0.0f);
        }
        // A speed set during the frame scales the next read at once (the brain sets the speed
        // and reads the desired velocity in one step).
        a->speed = speed * 2;
        EXPECT_NEAR(flat_length(a->desired_velocity()), speed * 2, 1e-3f);
        a->speed = 0;
        EXPECT_EQ(flat_length(a->desired_velocity()), 0.0f);
    }
}

TEST(NavAgent, StoppingDistanceBrakesShortOfTheEnd) {
    // The agent brakes once the path left is within the stopping distance and coasts
    // speed^2 / (2 acceleration) further (0.25 m from 2 m/s); without one it walks to the end.
    // Measured along the path: the last row's destination is behind the box, 6 m away in a
    // straight line but over 9 m around it, so an agent that measured the straight line would
    // not set off at all.
    struct Case {
        Vec3 from, to;
        float stop;
    };
    for (const Case& c : {Case{{-8, 0, -7}, {8, 0, -7}, 0}, Case{{-8, 0, -7}, {8, 0, -7}, 1},
                          Case{{-8, 0, -7}, {8, 0, -7}, 2}, Case{{-8, 0, -7}, {8, 0, -7}, 5},
                          Case{{-3, 0, 0}, {3, 0, 0}, 7}}) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop << " to " << c.to.x << "," << c.to.z);
        Engine eng;
        build_fixture();
        NavMeshAgent* a = add_agent(c.from, 2);
        a->set_stopping_distance(c.stop);
        EXPECT_EQ(a->get_stopping_distance(), c.stop);
        ASSERT_TRUE(a->set_destination(c.to));
        eng.run_frames(60 * 12);
        const float coast = c.stop > 0 ? a->speed * a->speed / (2 * a->acceleration) : 0.0f;
        EXPECT_NEAR(a->remaining_distance(), c.stop - coast, 0.1f);
        EXPECT_LT(flat_length(a->desired_velocity()), 0.05f);
        EXPECT_LT(flat_length(a->velocity()), 0.05f);
    }
}

TEST(NavAgent, FailedDestinationDropsThePath) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, -6});
    ASSERT_TRUE(a->set_destination({6, 0, -6}));
    eng.run_frames(5);
    for (Vec3 bad : {Vec3{100, 0, 100}, Vec3{NAN, 0, 0}, Vec3{INFINITY, 0, 0}}) {
        SCOPED_TRACE(bad.x);
        ASSERT_TRUE(a->set_destination({6, 0, -6}));
        EXPECT_FALSE(a->set_destination(bad));
        EXPECT_FALSE(a->has_path());
        EXPECT_EQ(a->remaining_distance(), 0.0f);
        EXPECT_EQ(flat_length(a->desired_velocity()), 0.0f);
    }
    // Standing still afterwards.
    const Vec3 at = a->transform().position();
    eng.run_frames(30);
    EXPECT_LT(distance(at, a->transform().position()), 0.2f);
}

TEST(NavAgent, DisabledAgentHasNoPathAndComesBack) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, -6});
    ASSERT_TRUE(a->set_destination({6, 0, -6}));
    a->set_enabled(false);
    EXPECT_FALSE(a->has_path());
    EXPECT_FALSE(a->set_destination({6, 0, -6}));
    const Vec3 at = a->transform().position();
    eng.run_frames(30);
    EXPECT_TRUE(approx_equal(at, a->transform().position()));
    a->set_enabled(true);
    EXPECT_TRUE(a->set_destination({6, 0, -6}));
    eng.run_frames(30);
    EXPECT_GT(a->transform().position().x, at.x + 1);
    // Deactivating the object is the same as disabling.
    a->game_object()->set_active(false);
    EXPECT_FALSE(a->has_path());
}

TEST(NavAgent, OutsideMotionWinsAndStaysOnTheMesh) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, -6}, 1.5f);
    ASSERT_TRUE(a->set_destination({6, 0, -6}));
    // Something else (root motion through a body) moves the object 1 cm a frame along +x: the
    // agent must not add its own 1.5 m/s on top.
    Transform& t = a->transform();
    for (int i = 0; i < 60; ++i) {
        t.set_position(t.position() + Vec3{0.01f, 0, 0});
        const Vec3 before = t.position();
        eng.frame(1.0f / 60);
        EXPECT_LT(distance(before, t.position()), 1e-3f) << "frame " << i;
        EXPECT_NEAR(flat_length(a->desired_velocity()), 1.5f, 1e-3f);
    }
    EXPECT_NEAR(t.position().x, -5.4f, 0.02f);
    EXPECT_NEAR(a->next_position().x, -5.4f, 0.05f);
    // Motion into the building is pushed back horizontally onto the mesh; the height is kept.
    t.set_position({0, 0.7f, -1});
    eng.frame(1.0f / 60);
    EXPECT_FALSE(inside_box(t.position(), 2.3f, 2.3f));
    EXPECT_FLOAT_EQ(t.position().y, 0.7f);
    // Once nothing else moves it for a while, the agent walks the object itself again.
    eng.run_frames(20);
    const Vec3 p0 = t.position();
    eng.run_frames(30);
    EXPECT_GT(distance(p0, t.position()), 0.5f);
}

TEST(NavAgent, UpdateFlagsChooseWhetherItMovesAndTurns) {
    Engine eng;
    build_fixture();
    NavMeshAgent* still = add_agent({-8, 0, -7}, 2);
    still->update_position = false;
    still->update_rotation = false;
    NavMeshAgent* walker = add_agent({-8, 0, 7}, 2);
    ASSERT_TRUE(still->set_destination({8, 0, -7}));
    ASSERT_TRUE(walker->set_destination({8, 0, 7}));
    eng.run_frames(120);
    // The still one's object stays, its simulated position goes on.
    EXPECT_TRUE(approx_equal(still->transform().position(), {-8, 0, -7}));
    EXPECT_GT(still->next_position().x, -6.0f);
    EXPECT_TRUE(approx_equal(still->transform().rotation(), Quat::identity()));
    // The walker moved and turned to face +x (yaw 90).
    EXPECT_GT(walker->transform().position().x, -6.0f);
    EXPECT_NEAR(walker->transform().forward().x, 1.0f, 0.02f);
}

TEST(NavAgent, WarpMovesOntoTheMeshAndReplans) {
    Engine eng;
    build_fixture();
    NavMeshAgent* a = add_agent({-6, 0, -6});
    ASSERT_TRUE(a->set_destination({6, 0, -6}));
    EXPECT_TRUE(a->warp({5, 0.3f, -6}));
    EXPECT_NEAR(a->transform().position().x, 5, 0.01f);
    EXPECT_NEAR(a->remaining_distance(), 1.0f, 0.1f);
    EXPECT_FALSE(a->warp({50, 0, 50}));
}

TEST(NavAgent, CrowdGrowsPastItsFirstCapacity) {
    // The crowd starts with room for 64 members; a pool of 80 pedestrians must all get paths.
    Engine eng;
    build_fixture();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 80; ++i) {
        const float x = -8.5f + (i % 10) * 1.2f, z = (i < 40 ? -8.5f : 3.5f) + (i % 40 / 10) * 1.2f;
        agents.push_back(add_agent({x, 0, z}, 1));
        ASSERT_TRUE(agents.back()->set_destination({x, 0, z + 0.6f})) << i;
    }
    for (NavMeshAgent* a : agents) EXPECT_TRUE(a->has_path());
    eng.run_frames(120);
    int arrived = 0;
    for (NavMeshAgent* a : agents) arrived += a->remaining_distance() < 0.3f;
    EXPECT_GT(arrived, 70);
}
