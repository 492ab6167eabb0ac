// What counts as standing: a hero whose flight ended leaning is stood upright, and a capsule
// resting on edges its centre ray misses (across a gap between two crates) is grounded, so
// he walks and jumps from there instead of hanging "Airborne" for good.
#include "hero_fixture.h"

using namespace herotest;
using engine::Vec3;

namespace {

GameObject* crate(const char* name, Vec3 centre, Vec3 size) {
    GameObject* go = GameObject::create(name);
    go->transform().set_position(centre);
    go->add_component<engine::BoxCollider>()->set_size(size);
    return go;
}

}  // namespace

using GroundingTest = HeroTest;

TEST_F(GroundingTest, AFlightThatEndedLeaningLandsUprightAndGrounded) {
    start_scene();
    crate("Roof", {0, 5, 10}, {10, 10, 10});  // top at y = 10
    // The flight left him pitched toward a high aim point, 3 m over the roof.
    s_.hero->transform().set_position({0, 13, 10});
    s_.hero->transform().set_euler_angles({-50, 30, 0});
    frames(90);
    EXPECT_GT(s_.hero->transform().up().y, 0.9999f);
    EXPECT_NEAR(s_.hero->transform().euler_angles().y, 30.0f, 0.01f);
    EXPECT_TRUE(s_.character->m_IsGrounded);
    EXPECT_NEAR(s_.hero->transform().position().y, 10.0f, 0.05f);
    EXPECT_TRUE(s_.animator->is_in_state(anim::Grounded));

    input([](auto& st) { st.axes[1] = 1; st.move_stick = true; });  // walks on along the roof
    const Vec3 before = s_.hero->transform().position();
    frames(60);
    EXPECT_GT((s_.hero->transform().position() - before).magnitude(), 0.5f);
}

TEST_F(GroundingTest, RestingOnTheEdgesOfAGapCountsAsGround) {
    start_scene();
    // Two crates 1 m high with a 0.3 m gap between them; the capsule (radius 0.3) rests on
    // both edges while the ray from its centre goes down the gap to the street.
    crate("Crate_left", {-0.65f, 0.5f, 5}, {1, 1, 2});
    crate("Crate_right", {0.65f, 0.5f, 5}, {1, 1, 2});
    s_.hero->transform().set_position({0, 1.05f, 5});
    frames(60);
    EXPECT_TRUE(s_.character->m_IsGrounded);
    EXPECT_NEAR(s_.character->m_GroundNormal.y, 1.0f, 0.3f);
    EXPECT_GT(s_.hero->transform().position().y, 0.8f) << "held up by the edges";

    input([](auto& st) { st.pressed = bit("Jump"); });
    frames(10);
    EXPECT_GT(s_.hero->transform().position().y, 1.5f) << "jumps from there";
}

// A long fall reaches speeds that carry the capsule through a street slab within one physics
// step; the hero lands on it instead of dropping out of the world.
TEST_F(GroundingTest, AFastFallLandsOnAThinSlab) {
    start_scene();
    crate("Slab", {0, 9.75f, 30}, {20, 0.5f, 20});  // top at y = 10, as thin as a street
    for (float speed : {30.0f, 60.0f, 90.0f}) {
        SCOPED_TRACE(speed);
        s_.hero->transform().set_position({0, 14, 30});
        s_.body->set_velocity({0, -speed, 0});
        frames(60);
        EXPECT_NEAR(s_.hero->transform().position().y, 10.0f, 0.05f);
        EXPECT_TRUE(s_.character->m_IsGrounded);
    }
}
