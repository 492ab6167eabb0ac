// The hero's locomotion over a ground box: running along the camera, stamina per frame, the
// flash run's time scale, the run undo that never finishes, flight toward the aim point,
// jumps only from the grounded states.
#include <cmath>

#include "engine/core/layers.h"
#include "hero_fixture.h"

using namespace herotest;
using engine::Vec3;
namespace etime = engine::time;

using MovementTest = HeroTest;

// The stick untouched: a run still goes forward along the camera, and each frame with "Run"
// held spends exactly 0.05 (per frame, in single precision).
TEST_F(MovementTest, RunHeldSpendsPerFrameAndMovesAlongCamera) {
    start_scene();
    const Vec3 from = s_.hero->transform().position();
    const Vec3 cam_forward = s_.camera->transform().forward();
    input([](auto& st) { st.held = bit("Run"); });
    frames(300);

    float expected = 100.0f;
    for (int i = 0; i < 300; ++i) expected -= 0.05f;
    EXPECT_FLOAT_EQ(s_.controller->movement.player_stamina, expected);
    EXPECT_TRUE(Player_Tps_Controller::run_player);
    EXPECT_FLOAT_EQ(s_.character->m_MoveSpeedMultiplier, 1.3f);

    const Vec3 moved = s_.hero->transform().position() - from;
    Vec3 flat_forward = Vec3{cam_forward.x, 0, cam_forward.z}.normalized();
    EXPECT_GT(engine::dot(moved, flat_forward), 15.0f) << "5 s of running";
    Vec3 sideways = moved - flat_forward * engine::dot(moved, flat_forward);
    EXPECT_LT(Vec3(sideways.x, 0, sideways.z).magnitude(), 0.5f);
}

// Standing regains 0.01 per frame, and only while below a fixed 100: a maximum of 150 is not
// regained by standing.
TEST_F(MovementTest, StandingRegainsToAFixedHundred) {
    start_scene();
    Player_Tps_Controller& c = *s_.controller;
    c.movement.default_saved_stamina = 150;
    c.movement.player_stamina = 99.95f;
    frames(1);
    EXPECT_EQ(c.movement.player_stamina, 99.95f + 0.01f);
    frames(60);
    float expected = 99.95f + 0.01f;
    while (expected < 100.0f) expected += 0.01f;
    EXPECT_EQ(c.movement.player_stamina, expected);
    EXPECT_LT(c.movement.player_stamina, 100.02f);
}

TEST_F(MovementTest, FlashSlowsTheWorldAndSpeedsTheHero) {
    start_scene();
    input([](auto& st) { st.held = bit("Flash"); });
    frames(1);
    EXPECT_FLOAT_EQ(etime::time_scale(), 0.25f);
    EXPECT_FLOAT_EQ(etime::fixed_delta_time(), 0.005f);
    EXPECT_TRUE(Player_Tps_Controller::flash_mode);
    EXPECT_TRUE(Player_Tps_Controller::run_player);
    EXPECT_FLOAT_EQ(s_.character->m_MoveSpeedMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(s_.character->m_AnimSpeedMultiplier, 5.0f);
    EXPECT_FLOAT_EQ(s_.rig->get_component<FreeLookCam>()->m_MoveSpeed, 50.0f);
    for (GameObject* t : s_.trails) EXPECT_TRUE(t->active_self());

    release();
    frames(1);
    EXPECT_FLOAT_EQ(etime::time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(etime::fixed_delta_time(), 0.02f);
    EXPECT_FALSE(Player_Tps_Controller::flash_mode);
    EXPECT_FLOAT_EQ(s_.rig->get_component<FreeLookCam>()->m_MoveSpeed, 1.0f);
    for (GameObject* t : s_.trails) EXPECT_FALSE(t->active_self());
}

// Once a run has moved the field of view, the approach back lands on the resting 65 and the
// undo stops, so a slow-down set afterwards lasts, as it does before any run. While the view
// is still on its way back, the undo keeps the world at full speed.
TEST_F(MovementTest, TheRunUndoEndsOnceTheViewIsBackAndASlowDownThenLasts) {
    for (bool ran : {false, true}) {
        SCOPED_TRACE(ran ? "after a run" : "before any run");
        start_scene();
        Player_Tps_Controller& c = *s_.controller;
        if (ran) {
            input([](auto& st) { st.held = bit("Run"); });
            frames(30);
            release();
            frames(5);
            ASSERT_TRUE(c.movement.camer_zoom_back_optimized) << "still on its way back";
            etime::set_time_scale(0.5f);
            frames(1);
            EXPECT_FLOAT_EQ(etime::time_scale(), 1.0f);
            int waited = 0;
            while (c.movement.camer_zoom_back_optimized && waited < 600) {
                frames(1);
                ++waited;
            }
            EXPECT_LT(waited, 120) << "back at rest within two seconds";
            EXPECT_EQ(c.aiming.main_cam->field_of_view, 65.0f) << "landed exactly";
        }
        etime::set_time_scale(0.5f);
        etime::set_fixed_delta_time(0.01f);
        frames(30);
        EXPECT_FLOAT_EQ(etime::time_scale(), 0.5f);
        EXPECT_FLOAT_EQ(etime::fixed_delta_time(), 0.01f);
        reset_shared_state();
    }
}

// Flying with "Run" held: run stamina is spent and the hero closes on the aim point at
// 24 metres per second of game time.
TEST_F(MovementTest, FlyingWithRunMovesTwentyFourPerSecondTowardTheAim) {
    start_scene();
    s_.aim->transform().set_position({30, 40, 400});
    EXPECT_TRUE(s_.controller->call("fly_click"));
    EXPECT_TRUE(Player_Tps_Controller::isflying);
    EXPECT_FALSE(s_.body->use_gravity());
    input([](auto& st) { st.held = bit("Run"); });
    frames(10);
    const float stamina = s_.controller->movement.player_stamina;
    const Vec3 a = s_.hero->transform().position();
    const double t0 = etime::game_time();
    const double f0 = etime::fixed_time();
    frames(120);
    const Vec3 b = s_.hero->transform().position();
    const double seconds = etime::fixed_time() - f0;
    ASSERT_GT(etime::game_time() - t0, 1.9);
    const Vec3 to_aim = (s_.aim->transform().position() - a).normalized();
    const Vec3 moved = b - a;
    EXPECT_NEAR(moved.magnitude() / static_cast<float>(seconds), 24.0f, 0.05f);
    EXPECT_GT(engine::dot(moved.normalized(), to_aim), 0.9999f);
    EXPECT_TRUE(Player_Tps_Controller::run_player);
    EXPECT_NEAR(s_.controller->movement.player_stamina, stamina - 120 * 0.05f, 1e-3f);

    s_.controller->fly_off();
    EXPECT_FALSE(Player_Tps_Controller::isflying);
    EXPECT_TRUE(s_.body->use_gravity());
}

// A jump leaves the ground only from the three grounded states.
TEST_F(MovementTest, JumpOnlyFromTheGroundedStates) {
    struct Case {
        const char* state;
        bool jumps;
    };
    const Case cases[] = {{anim::Grounded, true},
                          {anim::GroundedWithBigGuns, true},
                          {anim::GroundedWithShortGuns, true},
                          {"Crouching", false},
                          {"Punch", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        start_scene();
        ASSERT_TRUE(s_.character->m_IsGrounded);
        s_.animator->play(k.state);
        ASSERT_TRUE(s_.animator->is_in_state(k.state));
        input([](auto& st) { st.pressed = bit("Jump"); });
        frames(2);
        if (k.jumps) {
            EXPECT_GT(s_.body->velocity().y, 5.0f);
            EXPECT_FALSE(s_.character->m_IsGrounded);
        } else {
            EXPECT_LT(std::fabs(s_.body->velocity().y), 0.5f);
            EXPECT_TRUE(s_.character->m_IsGrounded);
        }
        reset_shared_state();
    }
}

// Holding the crouch key halves the capsule; with a low ceiling the hero stays crouched after
// the key is let go, and stands once the ceiling is gone.
TEST_F(MovementTest, CrouchHalvesTheCapsuleAndHeadroomKeepsIt) {
    start_scene();
    auto* capsule = s_.hero->get_component<engine::CapsuleCollider>();
    s_.character->ground_layer = engine::layers::kAll & ~engine::layers::bit(layer_slots::Player);
    input([](auto& st) { st.keys = {engine::input::kCrouchKey}; });
    frames(2);
    EXPECT_TRUE(s_.character->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.9f);
    EXPECT_FLOAT_EQ(capsule->center().y, 0.45f);

    GameObject* ceiling = GameObject::create("ceiling");
    ceiling->transform().set_position(s_.hero->transform().position() + Vec3{0, 1.4f, 0});
    ceiling->add_component<engine::BoxCollider>()->set_size({4, 0.2f, 4});
    release();
    frames(2);
    EXPECT_TRUE(s_.character->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.9f);

    engine::destroy(ceiling);
    frames(3);
    EXPECT_FALSE(s_.character->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height(), 1.8f);
}

// A straight run hands the character a move of length 2 (forward amount 2); any sideways
// input makes it longer than 2, so it is normalised and the forward amount drops to 1 or less.
TEST_F(MovementTest, SidewaysInputShortensTheRunMove) {
    struct Case {
        float h;
        float min_forward, max_forward;
    };
    for (Case k : {Case{0.0f, 1.99f, 2.01f}, Case{1.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(k.h);
        start_scene();
        input([&](auto& st) {
            st.held = bit("Run");
            st.axes[0] = k.h;  // "Horizontal"
        });
        frames(3);
        EXPECT_GE(s_.character->m_ForwardAmount, k.min_forward);
        EXPECT_LE(s_.character->m_ForwardAmount, k.max_forward);
        reset_shared_state();
    }
}

// A ragdolled hero gets no moves: the stick neither turns nor moves it.
TEST_F(MovementTest, RagdolledHeroIgnoresTheStick) {
    start_scene();
    s_.hero->get_component<RagdollHelper>()->ragdolled = true;
    const engine::Quat facing = s_.hero->transform().rotation();
    const Vec3 at = s_.hero->transform().position();
    input([](auto& st) {
        st.axes[0] = 1.0f;  // "Horizontal"
        st.axes[1] = 1.0f;  // "Vertical"
    });
    frames(30);
    EXPECT_TRUE(engine::approx_equal(s_.hero->transform().rotation(), facing));
    EXPECT_LT((s_.hero->transform().position() - at).magnitude(), 0.05f);
    EXPECT_EQ(s_.character->m_ForwardAmount, 0.0f);
}

// Without a camera tagged "MainCamera" the stick works along the world axes, and the
// locomotion says so once.
TEST_F(MovementTest, NoMainCameraFallsBackToWorldAxes) {
    make_engine();
    s_ = build_hero_scene();
    s_.camera->set_tag("Untagged");
    frames(20);
    int warnings = 0;
    for (const auto& l : engine::log::lines())
        warnings += l.warning && l.text.find("no main camera found") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    input([](auto& st) { st.axes[1] = 1.0f; });
    frames(10);
    auto* control = s_.hero->get_component<ThirdPersonUserControl>();
    EXPECT_TRUE(engine::approx_equal(control->m_Move, Vec3{0, 0, 1}));
    EXPECT_GT(s_.character->m_ForwardAmount, 0.99f);
}
