// The hero's car sequence against a real car: its steps and flags in order, the driver thrown
// out once and answering by its tag, abandoning the walk, an explosion at every step, a
// defeat at the wheel, and the parked mission car's driver.
#include "hero_car_fixture.h"

namespace {
using namespace carseq;
using AI = AI_Behaviour_Actions;
using Rig = AbstractTargetFollower::UpdateType;

TEST_F(HeroCarTest, StepsRunInOrderFromTheDriveButtonBackToFoot) {
    build();
    auto* rig = s_.rig->get_component<FreeLookCam>();
    ASSERT_TRUE(walk_to_door()) << "the agent never brought the hero to the door";
    // At the door: the locomotion is off, the hero faces along the door, seated under the car.
    EXPECT_FALSE(c_->car.go_towards_car_door);
    EXPECT_TRUE(s_.body->is_kinematic());
    EXPECT_FALSE(s_.character->enabled());
    EXPECT_LT((s_.hero->transform().position() - kDoorPoint).magnitude(), 0.5f);
    EXPECT_EQ(s_.hero->transform().parent(), &car_->car_sit_transform->transform());
    EXPECT_TRUE(engine::approx_equal(s_.hero->transform().local_rotation(), Quat::identity()));
    EXPECT_TRUE(s_.animator->get_bool(anim::drive_car));
    EXPECT_EQ(rig->m_UpdateType, Rig::LateUpdate);
    EXPECT_TRUE(car_->isbrake) << "the car waits for the hero";

    ASSERT_TRUE(sit_down());
    EXPECT_TRUE(engine::approx_equal(s_.hero->transform().position(), car_->car_sit_transform->transform().position()));
    EXPECT_FALSE(car_->check_player) << "not before the door is shut";
    ASSERT_TRUE(close_door());
    EXPECT_TRUE(door_closed());
    EXPECT_TRUE(Player_Tps_Controller::switch_camera_towards_car);
    EXPECT_EQ(rig->Target(), s_.hero);
    EXPECT_EQ(rig->m_UpdateType, Rig::FixedUpdate);
    EXPECT_TRUE(c_->car.drive_car_ui->active_self());
    EXPECT_FALSE(c_->car.player_control_ui->active_self());
    EXPECT_TRUE(c_->car.car_exit_btn->active_self());
    EXPECT_EQ(c_->car.driving(), car_->game_object());

    // Seated, the movement stick does nothing.
    input([](auto& st) { st.move_stick = true; });
    frames(5);
    release();
    EXPECT_TRUE(c_->car.Drive);

    ASSERT_TRUE(step_out());
    EXPECT_FALSE(car_->check_player);
    EXPECT_EQ(c_->car.driving(), nullptr);
    EXPECT_TRUE(engine::approx_equal(s_.hero->transform().position(), door_point_->transform().position()));
    EXPECT_FALSE(door_closed()) << "the door stays open until the closing event";
    ASSERT_TRUE(close_after());
    EXPECT_TRUE(door_closed());
    EXPECT_EQ(s_.hero->transform().parent(), nullptr);
    EXPECT_FALSE(s_.body->is_kinematic());
    EXPECT_TRUE(s_.character->enabled());
    EXPECT_FALSE(Player_Tps_Controller::not_allowed_to_walk);
    EXPECT_FALSE(Player_Tps_Controller::switch_camera_towards_car);
    EXPECT_FALSE(s_.animator->get_bool(anim::exit_car));
    EXPECT_TRUE(car_->isbrake) << "a car left braked waits for its sensor";
    // On foot again: the stick walks him.
    const Vec3 stood = s_.hero->transform().position();
    input([](auto& st) {
        st.move_stick = true;
        st.axes[1] = 1;
    });
    frames(60);
    EXPECT_GT((s_.hero->transform().position() - stood).magnitude(), 0.5f);
}

TEST_F(HeroCarTest, TheThrownDriverRunsOrFightsByItsTag) {
    struct Case {
        const char* tag;
        AI_Types kind;
        AI action;
    };
    // Any other tag keeps the seated kind and action it had.
    const Case cases[] = {{tags::Enemy_Civilian, AI_Types::Civilian_AI, AI::Fear_and_run},
                          {tags::Enemy_Police, AI_Types::Police_AI, AI::Melee_Fight_and_shooting},
                          {tags::Enemy_Gangster, AI_Types::Gangster_AI, AI::Melee_Fight_and_shooting},
                          {tags::Enemy_Army, AI_Types::Army_AI, AI::Melee_Fight_and_shooting},
                          {"Enemy_Thug", AI_Types::Sit_in_car, AI::Sit_Car}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        build(k.tag);
        ASSERT_TRUE(walk_to_door() && sit_down());
        GameObject* d = driver();
        auto* brain = d->get_component<EnemySubscribe>();
        EXPECT_EQ(d->transform().parent(), nullptr);
        EXPECT_TRUE(engine::approx_equal(d->transform().position(), door_point_->transform().position()));
        EXPECT_EQ(d->get_component<Generic_Health_System>()->health, 90);
        EXPECT_EQ(brain->types_of_ai, k.kind);
        EXPECT_EQ(brain->ai_behaviour_action, k.action);
        EXPECT_EQ(brain->target.get(), s_.hero);
        EXPECT_EQ(d->get_component<RagdollHelper>()->state, RagdollState::ragdolled);
        TearDown();
        SetUp();
    }
}

TEST_F(HeroCarTest, TheDragOutHappensOncePerEntry) {
    build();
    ASSERT_TRUE(walk_to_door() && sit_down());
    GameObject* d = driver();
    auto* health = d->get_component<Generic_Health_System>();
    ASSERT_EQ(health->health, 90);
    // The thrown driver still lies at the door point while the seat step runs on (a second
    // door event): no second blow, no new target.
    auto* brain = d->get_component<EnemySubscribe>();
    brain->define_statically_target(nullptr);
    c_->door_open_event();
    frames(30);
    EXPECT_EQ(health->health, 90);
    EXPECT_EQ(brain->target.get(), nullptr);

    // Out, and in again with the old driver standing 5 m away: he is not slid back to the door.
    ASSERT_TRUE(close_door() && step_out() && close_after());
    d->transform().set_position({-2, 0, 8});
    const Vec3 away = d->transform().position();
    ASSERT_TRUE(walk_to_door());
    ASSERT_TRUE(sit_down());
    ASSERT_TRUE(close_door());
    EXPECT_LT((d->transform().position() - away).magnitude(), 1.5f);
    EXPECT_EQ(health->health, 90);
}

TEST_F(HeroCarTest, TheStickAbandonsTheWalkWithTheDoorShutAndTheRigInThePhysicsStep) {
    build();
    auto* rig = s_.rig->get_component<FreeLookCam>();
    press_drive();
    frames(10);
    ASSERT_TRUE(c_->car.go_towards_car_door);
    input([](auto& st) { st.move_stick = true; });
    frames(1);
    release();
    EXPECT_FALSE(c_->car.Drive);
    EXPECT_FALSE(c_->car.go_towards_car_door);
    EXPECT_FALSE(c_->car.agent->enabled());
    EXPECT_TRUE(s_.character->enabled());
    EXPECT_FALSE(s_.body->is_kinematic());
    EXPECT_EQ(rig->m_UpdateType, Rig::FixedUpdate);
    EXPECT_TRUE(door_closed());
    EXPECT_EQ(driver()->transform().parent(), &car_->car_sit_transform->transform()) << "the driver stays";
}

// The car blows up under the hero at each step of the sequence: he ends on foot, out of the
// seat, thrown and hurt, and stays in the scene when the wreck is put away.
TEST_F(HeroCarTest, AnExplosionAtAnyStepPutsTheHeroBackOnFoot) {
    struct Step {
        const char* name;
        std::function<bool()> reach;
    };
    const Step steps[] = {
        {"walking", [this] { press_drive(); frames(20); return c_->car.go_towards_car_door; }},
        {"opening", [this] { return walk_to_door() && (c_->door_open_event(), frames(3), true); }},
        {"closing", [this] { return walk_to_door() && sit_down() && (c_->door_roll_event(), true); }},
        {"driving", [this] { return enter(); }},
        {"stepping out", [this] { return enter() && (c_->Exit_car(), c_->out_of_car(), frames(5), true); }},
        {"closing after", [this] { return enter() && step_out() && (c_->out_car_door_close(), true); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        build();
        ASSERT_TRUE(step.reach());
        const float before = c_->health.player_health;
        car_->Car_health = 0;
        frames(30);  // the explosion, and the wreck's tidying 0.2 s later
        EXPECT_FALSE(c_->car.Drive);
        EXPECT_FALSE(c_->car.go_towards_car_door || c_->car.car_door_open_smoothness ||
                     c_->car.car_door_close_smoothness || c_->car.get_out_of_car || c_->car.close_door_outing_car);
        EXPECT_FALSE(Player_Tps_Controller::not_allowed_to_walk);
        EXPECT_FALSE(Player_Tps_Controller::switch_camera_towards_car);
        EXPECT_EQ(s_.hero->transform().parent(), nullptr);
        EXPECT_FALSE(car_->check_player);
        EXPECT_FALSE(s_.animator->get_bool(anim::drive_car) || s_.animator->get_bool(anim::exit_car));
        EXPECT_EQ(c_->health.player_health, before - 100) << "thrown by the blast once";
        frames(6 * 60);  // the wreck rests
        EXPECT_FALSE(car_->game_object()->active_self());
        EXPECT_TRUE(s_.hero->active_in_hierarchy());
        EXPECT_TRUE(s_.character->enabled());
        TearDown();
        SetUp();
    }
}

TEST_F(HeroCarTest, ADefeatAtTheWheelRevivesTheHeroOnFoot) {
    build();
    ASSERT_TRUE(enter());
    c_->player_health_functionality(1000);
    ASSERT_TRUE(c_->health.defeated());
    c_->retrieve_ragdoll();
    EXPECT_FALSE(c_->car.Drive);
    EXPECT_EQ(s_.hero->transform().parent(), nullptr);
    EXPECT_FALSE(car_->check_player);
    EXPECT_TRUE(car_->isbrake);
    EXPECT_FALSE(Player_Tps_Controller::not_allowed_to_walk);
    EXPECT_FALSE(Player_Tps_Controller::switch_camera_towards_car);
    EXPECT_TRUE(c_->car.player_control_ui->active_self());
    frames(4 * 60);  // Restart, home again, and the body up
    const Vec3 stood = s_.hero->transform().position();
    input([](auto& st) {
        st.move_stick = true;
        st.axes[1] = 1;
    });
    frames(60);
    EXPECT_GT((s_.hero->transform().position() - stood).magnitude(), 0.5f) << "the stick walks him";
    EXPECT_FALSE(s_.body->is_kinematic());
}

// A mission car stays where the scene put it and never passes through the pools' activation:
// its driver is seated, live and set up all the same, so the hero throws it out and a blast
// hurts it.
TEST_F(HeroCarTest, AParkedMissionCarsDriverIsSetUpBeforeUse) {
    build(tags::Enemy_Civilian, true);
    GameObject* d = driver();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->active_in_hierarchy());
    EXPECT_EQ(car_->seated_driver(), d);
    ASSERT_TRUE(walk_to_door() && sit_down());
    EXPECT_EQ(d->get_component<Generic_Health_System>()->health, 90);
    EXPECT_EQ(d->get_component<EnemySubscribe>()->ai_behaviour_action, AI::Fear_and_run);

    TearDown();
    SetUp();
    build(tags::Enemy_Civilian, true);
    d = driver();
    car_->Car_health = 0;
    frames(2);
    EXPECT_LE(d->get_component<Generic_Health_System>()->health, 0);
    EXPECT_EQ(d->get_component<RagdollHelper>()->state, RagdollState::ragdolled);
}

}  // namespace
