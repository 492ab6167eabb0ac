// Move: the forward amount is not clamped, the ground probe has a floor of 0.1, standing
// still plays at speed 1, and low headroom keeps the capsule small. A brain without a target
// sends no moves of its own, so the tests drive Move by hand.
#include "character_fixture.h"

namespace chartest {
namespace {

TEST_F(CharacterTest, ADesiredVelocityOf1_5ReachesTheAnimatorAs1_5) {
    Character c = spawn({});
    for (int i = 0; i < 120; ++i) {
        c.go->transform().set_rotation(engine::Quat::identity());
        c.brain->Move({0, 0, 1.5f}, false, false);
        frames(1);
    }
    EXPECT_FLOAT_EQ(c.brain->m_ForwardAmount, 1.5f);
    EXPECT_NEAR(c.animator->get_float(anim::Forward), 1.5f, 1e-4f);
    c.brain->Move({0, 0, 3.0f}, false, false);
    EXPECT_LE(c.brain->m_ForwardAmount, 1.0f + 1e-5f) << "only above length 2 is the move scaled to 1";
}

TEST_F(CharacterTest, AGroundProbeOf0_05IsProbedAs0_1) {
    Character c = spawn({});
    c.body->set_kinematic(true);  // held 3 cm into the ground: 0.07 below the probe's start
    c.go->transform().set_position({0, -0.03f, 0});
    c.brain->TP_character_ai.m_GroundCheckDistance = 0.05f;
    c.brain->Move(Vec3::zero(), false, false);
    EXPECT_FLOAT_EQ(c.brain->TP_character_ai.m_GroundCheckDistance, 0.1f);
    EXPECT_TRUE(c.brain->m_IsGrounded) << "0.05 alone would not reach the ground";
    EXPECT_TRUE(c.animator->apply_root_motion());
}

TEST_F(CharacterTest, StandingStillPlaysAtSpeedOne) {
    Character c = spawn({});
    frames(10);
    c.brain->TP_character_ai.m_AnimSpeedMultiplier = 1.2f;
    c.brain->Move({0, 0, 1}, false, false);
    ASSERT_TRUE(c.brain->m_IsGrounded);
    EXPECT_FLOAT_EQ(c.animator->speed(), 1.2f);
    c.brain->Move(Vec3::zero(), false, false);
    EXPECT_FLOAT_EQ(c.animator->speed(), 1.0f);
}

TEST_F(CharacterTest, AnOverhangKeepsTheCapsuleSmallUntilTheSpaceAboveIsClear) {
    Character c = spawn({});
    frames(10);
    GameObject* roof = GameObject::create("Overhang");
    roof->transform().set_position({0, 1.4f, 0});
    roof->add_component<engine::BoxCollider>()->set_size({3, 0.2f, 3});
    c.brain->Move(Vec3::zero(), true, false);
    EXPECT_TRUE(c.brain->m_Crouching);
    EXPECT_FLOAT_EQ(c.capsule->height(), 0.9f);
    for (int i = 0; i < 5; ++i) c.brain->Move(Vec3::zero(), false, false);
    EXPECT_TRUE(c.brain->m_Crouching) << "something overhead";
    EXPECT_FLOAT_EQ(c.capsule->height(), 0.9f);
    roof->transform().set_position({0, 40, 0});
    c.brain->Move(Vec3::zero(), false, false);
    EXPECT_FALSE(c.brain->m_Crouching);
    EXPECT_FLOAT_EQ(c.capsule->height(), 1.8f);
    EXPECT_EQ(c.capsule->center(), (Vec3{0, 0.9f, 0}));
    for (int i = 0; i < 3; ++i) c.brain->Move(Vec3::zero(), false, false);
    EXPECT_FALSE(c.brain->m_Crouching);
    roof->transform().set_position({0, 1.4f, 0});
    c.brain->Move(Vec3::zero(), false, false);
    EXPECT_TRUE(c.brain->m_Crouching) << "each move looks up afresh, however long the way was clear";
    EXPECT_FLOAT_EQ(c.capsule->height(), 1.8f) << "a standing body under a new overhang keeps its size";
}

TEST_F(CharacterTest, RootMotionDrivesTheBody) {
    Character c = spawn({});
    for (int i = 0; i < 90; ++i) {
        c.go->transform().set_rotation(engine::Quat::identity());
        c.brain->Move({0, 0, 1.0f}, false, false);
        frames(1);
    }
    // The blend's clip walks at its "Forward" value in metres per second.
    EXPECT_NEAR(c.body->velocity().z, 1.0f, 0.05f);
    EXPECT_GT(c.go->transform().position().z, 0.8f);
}

}  // namespace
}  // namespace chartest
