// Taking a car over the real scene "first", through the input layer: the hero walks up to a
// traffic car held in its lane, the drive button takes him in (the driver lands on the road
// and runs or fights), "Race" and the steering buttons drive it along the street, the exit
// button puts him back on foot; a blast he lives through leaves him on foot with the play controls;
// and the walkable mesh reaches every door a car can offer.
#include <cmath>
#include <string>

#include "content/traffic.h"
#include "engine/runtime/runtime.h"
#include "first_scene_fixture.h"
#include "traffic_helpers.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

namespace {
using content::testing::at;
using content::testing::bit;
using content::testing::FirstScene;
using content::testing::nearest_driven_car;
using engine::GameObject;
using engine::Vec3;

// Runs frames until `done` holds, at most `seconds`; true when it held.
template <class Done>
bool run_until(FirstScene& s, float seconds, Done done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        if (done()) return true;
        s.frames(1);
    }
    return done();
}

float yaw_of(Vec3 d) { return std::atan2(d.x, d.z) * 57.29578f; }

nlohmann::json driving_in_report() { return engine::runtime::state_snapshot()["hero"]["driving"]; }


TEST(Driving, TheHeroTakesATrafficCarDrivesItAlongTheStreetAndGetsOut) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(240);  // the pools place traffic round the hero
    Player_Tps_Controller* c = s.controller();
    GameObject* hero = s.hero();
    ASSERT_TRUE(c && hero);
    main_car_ai_script* car = nearest_driven_car(hero->transform().position());
    ASSERT_NE(car, nullptr) << "no traffic near the hero";
    GameObject* driver = car->Driver.get();
    auto* brain = driver->get_component<EnemySubscribe>();

    // Held in its lane, as at a red light; its front sensor sees nothing.
    car->isbrake = true;
    s.frames(120);
    ASSERT_LT(car->car_rigidbody->velocity().magnitude(), 0.5f);

    // The hero 6 m behind the car's door side, facing along it, the camera looking the same way.
    engine::Transform& ct = car->transform();
    const Vec3 flat_fwd = Vec3{ct.forward().x, 0, ct.forward().z}.normalized();
    const Vec3 flat_left = Vec3{-flat_fwd.z, 0, flat_fwd.x};
    const Vec3 start = ct.position() + flat_left * 1.6f - flat_fwd * 6.0f;
    hero->transform().set_position({start.x, hero->transform().position().y, start.z});
    hero->transform().set_rotation(engine::Quat::euler(0, yaw_of(flat_fwd), 0));
    c->rb->set_velocity({});
    c->free_look_cam_script->m_LookAngle = yaw_of(flat_fwd);
    s.frames(10);

    // Walk forward until the drive button offers the car, then press it.
    s.in->play({at(0, 0, 0, 1)});
    ASSERT_TRUE(run_until(s, 6, [&] { return c->car.car_drive_btn->active_self(); }))
        << "the seat trigger was never reached";
    s.in->play({at(0), at(0.1, 0, 0, 0, {"car_drive_btn"}), at(0.2)});
    ASSERT_TRUE(run_until(s, 8, [&] { return static_cast<bool>(Player_Tps_Controller::switch_camera_towards_car); }))
        << "not seated: walking " << c->car.go_towards_car_door << ", opening " << c->car.car_door_open_smoothness
        << " drive " << c->car.Drive << " closing " << c->car.car_door_close_smoothness << " seatedflag "
        << Player_Tps_Controller::not_allowed_to_walk << " anim " << c->m_Animator->current_state_name(0)
        << " dist " << (hero->transform().position() - c->car.target->transform().position()).magnitude();

    EXPECT_TRUE(car->check_player);
    EXPECT_EQ(hero->transform().parent(), &car->car_sit_transform->transform());
    EXPECT_EQ(driving_in_report(), car->game_object()->name());
    EXPECT_TRUE(c->car.drive_car_ui->active_self());
    EXPECT_FALSE(c->car.player_control_ui->active_self());
    EXPECT_TRUE(GameObject::find("police_star_strip")->active_in_hierarchy()) << "the stars stay in the car";
    // The driver is out, hurt once, and turned on the hero or running from him.
    EXPECT_EQ(driver->transform().parent(), nullptr);
    EXPECT_EQ(car->seated_driver(), nullptr);
    EXPECT_EQ(driver->get_component<Generic_Health_System>()->health, 90);
    const bool civilian = driver->compare_tag(tags::Enemy_Civilian);
    EXPECT_EQ(brain->ai_behaviour_action, civilian ? AI_Behaviour_Actions::Fear_and_run
                                                   : AI_Behaviour_Actions::Melee_Fight_and_shooting);

    // Along the street, a touch of left and of right on the way.
    const Vec3 from = ct.position();
    const float yaw_from = ct.euler_angles().y;
    s.in->play({at(0, bit("Race")), at(2.0, bit("Race") | bit("Left")), at(2.6, bit("Race")),
                at(3.2, bit("Race") | bit("Right")), at(3.8, bit("Race")), at(4.5, bit("Brake")), at(6.0)});
    s.frames(150);
    const float turned = std::fabs(engine::delta_angle(yaw_from, ct.euler_angles().y));
    s.frames(220);
    const float driven = (ct.position() - from).magnitude();
    EXPECT_GT(driven, 12.0f) << "the car hardly moved";
    EXPECT_GT(turned, 3.0f) << "Left did not steer";
    EXPECT_EQ(driving_in_report(), car->game_object()->name());
    // On its wheels: the driven car never rolled over.
    EXPECT_GT(ct.up().y, 0.8f);

    // The thrown driver is up again on the road by now, beside where the car stood.
    EXPECT_TRUE(driver->active_in_hierarchy());
    EXPECT_EQ(driver->get_component<RagdollHelper>()->state, RagdollState::animated);
    EXPECT_LT(std::fabs(driver->transform().position().y - from.y), 0.6f);

    // Out again through the exit button.
    ASSERT_TRUE(c->car.car_exit_btn->active_in_hierarchy());
    s.in->play({at(0), at(0.1, 0, 0, 0, {"car_exit_btn"}), at(0.2)});
    ASSERT_TRUE(run_until(s, 6, [&] { return !c->car.Drive; })) << "still in the car";
    EXPECT_EQ(hero->transform().parent(), nullptr);
    EXPECT_FALSE(Player_Tps_Controller::not_allowed_to_walk);
    EXPECT_FALSE(Player_Tps_Controller::switch_camera_towards_car);
    EXPECT_FALSE(car->check_player);
    EXPECT_TRUE(car->isbrake) << "a left car waits where it was left";
    EXPECT_TRUE(engine::approx_equal(car->car_door->transform().local_rotation(), engine::Quat::identity()));
    EXPECT_TRUE(driving_in_report().is_null());
    EXPECT_TRUE(c->car.player_control_ui->active_self());
    EXPECT_LT((hero->transform().position() - ct.position()).magnitude(), 3.5f);

    // On foot: the stick walks him again.
    const Vec3 stood = hero->transform().position();
    s.in->play({at(0, 0, 0, 1)});
    s.frames(60);
    EXPECT_GT((hero->transform().position() - stood).magnitude(), 1.0f);
}

// Stands the hero at the first parked car's door and waits for the drive button: the car, or
// null when the button never came.
main_car_ai_script* stand_at_parked_car_door(FirstScene& s) {
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    GameObject* hero = s.hero();
    GameObject* parked = GameObject::find("parked_0");
    if (!c || !hero || !parked) return nullptr;
    auto* car = parked->get_component<main_car_ai_script>();
    const GameObject* door = car->car_Trigger->transform().child(1)->game_object();
    hero->transform().set_position(door->transform().position() + Vec3{0, 0.1f, 0});
    c->rb->set_velocity({});
    return run_until(s, 3, [&] { return c->car.car_drive_btn->active_self(); }) ? car : nullptr;
}

// Down beside a car's door, and while getting up again, the hero takes no car: the revival
// takes him home, and a walk to the door begun then left him falling through the streets.
TEST(Driving, AFallenHeroTakesNoCarUntilHisRevivalIsOver) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    main_car_ai_script* car = stand_at_parked_car_door(s);
    ASSERT_NE(car, nullptr) << "not at the door";
    Player_Tps_Controller* c = s.controller();
    GameObject* hero = s.hero();

    c->player_health_functionality(10000);
    s.frames(30);
    c->drive_car();
    EXPECT_FALSE(c->car.Drive) << "took the car while down";
    c->test_reward();  // the revival's ad paid out
    ASSERT_TRUE(Player_Tps_Controller::retrieve_now);
    s.frames(10);
    c->drive_car();
    EXPECT_FALSE(c->car.Drive) << "took the car while getting up";

    ASSERT_TRUE(run_until(s, 5, [&] { return !Player_Tps_Controller::retrieve_now; })) << "never taken home";
    s.frames(120);
    EXPECT_GT(hero->transform().position().y, -0.5f) << "fell through the streets";
    EXPECT_LT((hero->transform().position() - c->health.player_default_home_pos).magnitude(), 1.5f);
    EXPECT_FALSE(c->car.Drive);
}

// Wherever a traffic car stops along its lanes, and at every parked car, the door point lies
// on the walkable mesh, so the hero's walk to the door has somewhere to end.
TEST(Driving, EveryDoorPointIsOnTheWalkableMesh) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    const auto& shape = content::car_shape(content::CarKind::Van);  // the widest car
    const float door_out = shape.body.x * 0.5f + 1.2f;               // door point beside the body
    int checked = 0;
    std::string misses;
    auto check = [&](Vec3 p, const std::string& where) {
        ++checked;
        engine::NavHit hit;
        if (!engine::navigation::sample_position(p, 0.3f, engine::navigation::kAllAreas, &hit))
            misses += where + " ";
    };
    s.eng.active_scene().for_each_object([&](const GameObject& go) {
        const auto* path = go.get_component<Path_maker>();
        if (!path || go.is_template() || go.transform().child_count() < 2) return;
        const int layer = go.transform().child(0)->game_object()->layer();
        if (layer != content::traffic_layers::PathForward && layer != content::traffic_layers::PathBackward) return;
        const std::size_t n = go.transform().child_count();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3 a = go.transform().child(i)->position();
            const Vec3 b = go.transform().child((i + 1) % n)->position();
            const Vec3 d = Vec3{b.x - a.x, 0, b.z - a.z}.normalized();
            check(Vec3{a.x, 0, a.z} + Vec3{-d.z, 0, d.x} * door_out, go.name() + "#" + std::to_string(i));
        }
    });
    for (int i = 0; i < content::population_settings().parked_cars; ++i) {
        GameObject* car = GameObject::find("parked_" + std::to_string(i));
        if (!car) continue;
        auto* ai = car->get_component<main_car_ai_script>();
        check(ai->car_Trigger->transform().child(1)->position(), car->name());
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(misses.empty()) << "door points off the mesh: " << misses;
}

}  // namespace

// A car blowing up under a hero strong enough to live through it (a health upgrade or two) puts
// him back on foot with the play controls, not the driving ones, and he walks on.
TEST(Driving, AHeroWhoLivesThroughHisCarsBlastIsBackOnFootWithThePlayControls) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    main_car_ai_script* car = stand_at_parked_car_door(s);
    ASSERT_NE(car, nullptr) << "not at the door";
    Player_Tps_Controller* c = s.controller();
    GameObject* hero = s.hero();
    s.in->play({at(0), at(0.1, 0, 0, 0, {"car_drive_btn"}), at(0.2)});
    ASSERT_TRUE(run_until(s, 8, [&] { return static_cast<bool>(Player_Tps_Controller::switch_camera_towards_car); }))
        << "not seated";
    c->health.default_saved_health = 400;
    c->health.player_health = 400;

    car->Car_health = 0;
    ASSERT_TRUE(run_until(s, 2, [&] { return !c->car.Drive; })) << "still driving after the blast";
    s.frames(30);
    EXPECT_GT(c->health.player_health, 0);
    EXPECT_EQ(hero->transform().parent(), nullptr);
    EXPECT_TRUE(c->car.player_control_ui->active_self());
    EXPECT_FALSE(c->car.drive_car_ui->active_self());
    EXPECT_TRUE(driving_in_report().is_null());
    // He gets up and the stick walks him again.
    s.frames(240);
    const Vec3 stood = hero->transform().position();
    s.in->play({at(0, 0, 0, 1)});
    s.frames(60);
    EXPECT_GT((hero->transform().position() - stood).magnitude(), 1.0f);
}
