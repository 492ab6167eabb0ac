// The city car: path following with its turns, braking and the horn chain, the front sensor,
// the player's input, the police chase and the officer getting out.
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "game/player/player_tps_controller.h"
#include "engine/math/mathf.h"
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

// A block-sized loop driven with right turns: corners are quarter circles of radius `r` around
// the block corner, sampled like the city's lanes.
std::vector<Vec3> block_loop(float half, float r) {
    std::vector<Vec3> pts;
    const Vec3 corners[4] = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = corners[k], b = corners[(k + 1) % 4], c = corners[(k + 2) % 4];
        const Vec3 d = (b - a).normalized(), dn = (c - b).normalized();
        // Straight nodes run from one arc's end towards the next arc's start, 15 apart. With half
        // 40 and r 6 a side is 80 long, so t takes 6, 21, 36, 51 and 66, and stops before 74.
        for (float t = r; t < (b - a).magnitude() - r; t += 15) pts.push_back(a + d * t);
        const Vec3 centre = b - d * r + dn * r;
        // Two samples per corner, at 0 and 45 degrees: the first is b - d * r, where the straight
        // ends. The 90 degree point is left out because it equals the next side's node at t = r,
        // and pushing it would put two nodes on one spot.
        for (int m = 0; m < 2; ++m) {
            const float t = static_cast<float>(m) / 2 * engine::kPi * 0.5f;
            pts.push_back(centre - dn * (r * std::cos(t)) + d * (r * std::sin(t)));
        }
    }
    return pts;
}

// Shortest distance from p to the loop, taken over the segments between neighbouring nodes. The
// modulo adds the closing segment from the last node to the first. An empty list gives back 1e9.
float distance_to_polyline(const std::vector<Vec3>& pts, Vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
        const Vec3 ab = b - a;
        // Clamping keeps the closest point between a and b rather than on the endless line through
        // them. The floor on the divisor covers two equal nodes: ab is then zero, t becomes 0 and
        // the distance is measured to a.
        const float t = engine::clamp01(engine::dot(p - a, ab) / std::max(1e-6f, ab.sqr_magnitude()));
        best = std::min(best, (a + ab * t - p).magnitude());
    }
    return best;
}

TEST_F(Street, ATrafficCarFollowsItsLoopRoundTheCorners) {
    for (float r : {2.0f, 6.0f}) {
        const std::vector<Vec3> pts = block_loop(40, r);
        GameObject* path = make_path(pts);
        Car c = make_car({}, 0);
        place(c, path, 0);
        float worst = 0;
        int laps_nodes = 0, last = c.ai->currentnode;
        // One minute of driving at 60 frames a second. Each change of target node is counted, and
        // the count must exceed the number of nodes, so the car has to complete more than a full
        // lap for the corner errors to mean anything.
        for (int i = 0; i < 60 * 60; ++i) {
            frames(1);
            Vec3 p = c.root->transform().position();
            // The nodes lie at height 0, so the car's own height is dropped and only the sideways
            // error is measured.
            p.y = 0;
            worst = std::max(worst, distance_to_polyline(pts, p));
            if (c.ai->currentnode != last) {
                ++laps_nodes;
                last = c.ai->currentnode;
            }
        }
        EXPECT_GT(laps_nodes, static_cast<int>(pts.size())) << "radius " << r;
        EXPECT_LT(worst, 3.5f) << "radius " << r;
        engine::destroy(c.root);
        engine::destroy(path);
        frames(1);
    }
}

TEST_F(Street, ACarOnAOneNodePathKeepsNodeZeroAsItsTarget) {
    GameObject* path = make_path({{0, 0, 20}});
    Car c = make_car({}, 0);
    place(c, path, 0);
    c.root->transform().set_position({0, 0, 18.5f});  // within 3 of the node
    frames(2);
    EXPECT_EQ(c.ai->currentnode, 0);
    // Second case: the car starts 10 short of the single node and has three seconds to drive at
    // it, so the index is also checked while approaching, not just when already inside the reach
    // distance.
    place(c, path, 0);
    c.root->transform().set_position({0, 0, 10});
    seconds(3);
    EXPECT_EQ(c.ai->currentnode, 0);
}

TEST_F(Street, ATrafficCarNearTheLastNodeTurnsTowardNodeZero) {
    GameObject* path = make_path({{0, 0, 0}, {0, 0, 40}, {40, 0, 40}});
    // The car is 1.5 from node 2, the last of three. Moving on would give index 3, which has no
    // node, so the target has to wrap to 0.
    Car c = make_car({}, 0);
    place(c, path, 2);
    c.root->transform().set_position({38.5f, 0, 40});
    frames(1);
    EXPECT_EQ(c.ai->currentnode, 0);
}

TEST_F(Street, ATrafficCarRestsBeyondItsRadiusFromTheCamera) {
    // Replaces the fixture's 500. The camera stands 30 up and 60 back, so node 0 is about 67.1
    // away and inside 70, while z = 30 is about 94.9 away and outside.
    main_car_ai_script::radius_to_destroy_vehicle = 70;
    GameObject* path = make_path({{0, 0, 0}, {0, 0, 200}});
    Car c = make_car({}, 0);
    place(c, path, 0);
    frames(2);
    EXPECT_TRUE(c.root->active_self());
    c.root->transform().set_position({0, 0, 30});  // 30 + 60 along from the camera: over 70
    frames(2);
    EXPECT_FALSE(c.root->active_self());
}

TEST_F(Street, TheHornChainSoundsAfterOneSecondThenFiveAndTwelveApartUntilReleased) {
    engine::audio::install(eng, true);
    Car c = make_car({}, 0, true, "AI_Cars");
    GameObject* horn_obj = child(c.root, "engine_audio");
    auto* src = horn_obj->add_component<engine::AudioSource>();
    c.ai->car_audio_source = src;
    c.ai->car_horn = engine::synth::horn("test_horn", 0.3f);
    c.ai->mission_car = true;  // parked: only the horn chain matters here
    std::vector<double> horns;
    bool was = false;
    c.ai->BrakeApply();
    const double t0 = engine::time::game_time();
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        const bool now = src->voices_playing() > 0;
        // Only the change from silent to sounding is recorded; without the previous frame's state
        // one horn would be logged on each frame it plays.
        if (now && !was) horns.push_back(engine::time::game_time() - t0);
        was = now;
        if (i == 60 * 24) c.ai->isbrake = false;  // released: the chain runs out
    }
    // Released at 24 s: the call due at 35 s finds the car free and ends the chain.
    ASSERT_EQ(horns.size(), 4u);
    // The gaps alternate between 5 and 12: 1, 1 + 5 = 6, 6 + 12 = 18, 18 + 5 = 23. The next would
    // be 35, which the 40 second run still covers, so a fifth horn after the release would be
    // caught. The tolerance of 0.05 is three frames.
    const double expected[] = {1, 6, 18, 23};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(horns[i], expected[i], 0.05) << i;
    EXPECT_FALSE(c.ai->is_invoking("repeat_horn"));
    EXPECT_FALSE(c.ai->is_invoking("repeat_horn2"));
    // A driven car neither brakes nor honks.
    c.ai->check_player = true;
    c.ai->BrakeApply();
    EXPECT_FALSE(c.ai->isbrake);
    EXPECT_FALSE(c.ai->is_invoking("repeat_horn"));
}

TEST_F(Street, ACarBrakesForTheHeroInFrontWithoutReversingAndGoesOnOnceHeLeaves) {
    GameObject* path = make_path({{0, 0, 0}, {0, 0, 300}});
    Car c = make_car({}, 0);
    place(c, path, 0);
    // The run-up gives the car real speed; braking from a standstill would prove nothing about
    // stopping distance.
    seconds(4);
    ASSERT_GT(c.ai->zVel, 5.0f);
    const float z = c.root->transform().position().z;
    GameObject* hero = GameObject::create("hero");
    hero->set_tag("Player");
    // The sensor box reaches from 2.5 to 11.5 ahead of the root, so at 16 the hero starts beyond
    // it and the car has to run up to him before it can notice him.
    hero->transform().set_position({0, 1, z + 16});
    hero->add_component<engine::CapsuleCollider>();
    float min_speed = 100, min_gap = 100;
    for (int i = 0; i < 60 * 5; ++i) {
        frames(1);
        // The minima are kept over all five seconds, because a brief push into reverse or a lunge
        // at the hero would no longer show in the final state.
        min_speed = std::min(min_speed, c.ai->zVel);
        min_gap = std::min(min_gap, hero->transform().position().z - c.root->transform().position().z);
    }
    EXPECT_TRUE(c.ai->isbrake);
    EXPECT_LT(std::fabs(c.ai->zVel), 0.3f) << "stopped";
    EXPECT_GE(min_speed, -0.05f) << "never driven backwards";
    // The gap is measured from the car's root, and the body collider ends 2.2 ahead of it, so 2.5
    // means the nose stopped before reaching the hero's centre.
    EXPECT_GT(min_gap, 2.5f) << "stopped short of the hero";
    hero->transform().set_position({30, 1, z});  // the hero steps aside: the sensor lets the car go
    seconds(2);
    EXPECT_FALSE(c.ai->isbrake);
    EXPECT_GT(c.ai->zVel, 2.0f);
}

TEST_F(Street, TheFrontSensorKnocksAPropLooseOnlyWhileThePlayerDrives) {
    Car c = make_car({}, 0);
    c.ai->mission_car = true;
    GameObject* bin = GameObject::create("bin");
    bin->set_tag("props");
    bin->transform().set_position({0, 0.5f, 30});
    auto* rb = bin->add_component<engine::Rigidbody>();
    rb->set_kinematic(true);
    bin->add_component<engine::BoxCollider>();
    frames(2);
    bin->transform().set_position({0, 0.5f, 7});  // into the sensor
    frames(3);
    EXPECT_TRUE(rb->is_kinematic());
    // The bin leaves the sensor before the player takes over, so the second visit is a fresh entry
    // made under the changed flag.
    bin->transform().set_position({0, 0.5f, 30});
    frames(3);
    c.ai->check_player = true;
    bin->transform().set_position({0, 0.5f, 7});
    frames(3);
    EXPECT_FALSE(rb->is_kinematic());
}

TEST_F(Street, ThePlayersSteeringRampsStopsAtTheEndAndSnapsBackWhenReleased) {
    Car c = make_car({}, 0);
    c.ai->mission_car = true;
    c.ai->check_player = true;
    auto& in = eng.system<engine::Input>();
    engine::input::ScriptEntry left;
    left.state.held = engine::input::button_bit(engine::input::button_index("Left")) |
                      engine::input::button_bit(engine::input::button_index("Race"));
    in.play({left});
    seconds(1);
    EXPECT_LE(c.ai->car_speed_axis, -1.0f);
    // The ramp moves 3 per second, or 0.05 per frame, and may pass -1 by the last step. The bound
    // therefore allows one step beyond the end, down to -1.05, plus rounding.
    EXPECT_GT(c.ai->car_speed_axis, -1.0f - 3.0f / 60.0f - 1e-4f);
    EXPECT_EQ(c.ai->inputY, 1.0f);
    EXPECT_FLOAT_EQ(c.ai->inputX, c.ai->car_speed_axis * c.ai->player_steering * 0.03f);
    const float held = c.ai->car_speed_axis;
    seconds(0.5f);
    EXPECT_EQ(c.ai->car_speed_axis, held);
    in.play({engine::input::ScriptEntry{}});
    // Two frames could undo only 0.1 at the ramp's rate, so reaching exactly 0 here shows that the
    // release resets the axis instead of ramping it back.
    frames(2);
    EXPECT_EQ(c.ai->car_speed_axis, 0.0f);
    EXPECT_EQ(c.ai->inputX, 0.0f);
    EXPECT_EQ(c.ai->inputY, 0.0f);
    EXPECT_EQ(c.ai->horsepower, c.ai->player_horse_power);  // the player's tuning
}

TEST_F(Street, SteeringDoesNothingToACarStandingStill) {
    Car c = make_car({}, 0);
    c.ai->mission_car = true;
    seconds(1);
    const float yaw = c.root->transform().euler_angles().y;
    c.ai->inputX = 1;
    c.ai->Accelerate_steer_mechanics();
    // The yaws are compared as an angle difference, since values on either side of the 0/360 seam
    // would look far apart when simply subtracted.
    EXPECT_NEAR(engine::delta_angle(yaw, c.root->transform().euler_angles().y), 0.0f, 1e-3f);
}

// ---- the police car

struct Police : Street {
    GameObject* hero = nullptr;
    GameObject* officer_template = nullptr;
    Police() {
        hero = GameObject::create("hero");
        hero->set_tag("Player");
        hero->transform().set_position({0, 1, 0});
        officer_template = GameObject::create("officer");
        officer_template->set_active(false);
        officer_template->add_component<engine::Rigidbody>()->set_kinematic(true);
    }
};

TEST_F(Police, ThePoliceCarStopsWithinTenAndItsOfficerWalksOutOnceTheDoorIsOpen) {
    // Beyond 60 a standing police car drives on; within it, it would stop and let out at once.
    Car c = make_car({0, 0, 65}, 180, true, "Five_Star");
    // Seat an officer by hand (the template list is read at start-up, before the test can set it).
    GameObject* officer = engine::instantiate(*officer_template);
    officer->transform().set_parent(&c.ai->car_sit_transform->transform(), false);
    officer->set_active(true);
    c.ai->Driver = officer;
    c.ai->driver_rigid = officer->get_component<engine::Rigidbody>();
    c.ai->target = hero;
    // The -1 marks that no step has been seen yet, so the door angle is stored once, in the frame
    // of the officer's first movement.
    float door_when_first_step = -1, fastest = 0;
    Vec3 last = officer->transform().local_position();
    for (int i = 0; i < 60 * 25 && !c.ai->not_more_police; ++i) {
        frames(1);
        // Leaves before measuring, because by now the officer has been taken off the seat. His
        // local position is then a world position, and the jump between the two frames would be
        // counted as an enormous step.
        if (c.ai->not_more_police) break;
        // Seated, the officer only moves in the seat's frame when the walk moves it.
        const Vec3 now = officer->transform().local_position();
        const float step = (now - last).magnitude();
        if (step > 1e-4f && door_when_first_step < 0)
            door_when_first_step = c.ai->car_door->transform().local_euler_angles().y;
        // One frame lasts 1/60 second, so a step of 0.05 counts as 3 units per second.
        fastest = std::max(fastest, step * 60);
        last = now;
    }
    const float stopped_at = (c.root->transform().position() - hero->transform().position()).magnitude();
    EXPECT_TRUE(c.ai->not_more_police);
    EXPECT_LE(stopped_at, 10.0f);
    EXPECT_LT(c.ai->car_rigidbody->velocity().magnitude(), 1.0f);
    EXPECT_NEAR(door_when_first_step, 45.0f, 1e-2f) << "the officer waits for the open door";
    EXPECT_NEAR(fastest, 3.0f, 0.05f) << "the officer walks at 3 units per second";
    EXPECT_EQ(officer->transform().parent(), nullptr);
    EXPECT_TRUE(engine::approx_equal(officer->transform().position(), c.ai->police_idle_pos->transform().position()));
    EXPECT_FALSE(c.ai->driver_rigid->is_kinematic());
}

TEST_F(Police, AStoppedPoliceCarLetsItsOfficerOutAt50ButNotAt70) {
    struct Row {
        float distance;
        bool lets_out;
    };
    // The two distances lie on either side of the limit of 60. One direct call on a standing car
    // is enough to show the choice: at 50 the brake is set and the door begins to turn, at 70
    // neither happens.
    for (const Row r : {Row{50, true}, Row{70, false}}) {
        Car c = make_car({0, 0, r.distance}, 180, true, "Five_Star");
        c.ai->target = hero;
        c.ai->Police_Mechanics();  // standing still
        EXPECT_EQ(c.ai->isbrake, r.lets_out) << r.distance;
        EXPECT_EQ(c.ai->car_door->transform().local_euler_angles().y > 0.1f, r.lets_out) << r.distance;
        engine::destroy(c.root);
        frames(1);
    }
}

TEST_F(Police, AFarPoliceCarIsDestroyedOnceItsOfficerIsOut) {
    // Seen from the camera, z = 30 is about 95 away and z = 300 about 361, so the first position
    // is inside 120 and the second well outside.
    main_car_ai_script::radius_to_destroy_vehicle = 120;
    Car c = make_car({0, 0, 30}, 180, true, "Five_Star");
    c.ai->not_more_police = true;
    // A Ref is used because it tests false once the object is destroyed; the plain pointer in Car
    // would dangle and could not be checked.
    engine::Ref<GameObject> ref(c.root);
    frames(2);
    ASSERT_TRUE(ref);
    c.root->transform().set_position({0, 0, 300});
    frames(2);
    EXPECT_FALSE(ref);
}

}  // namespace

namespace {
using namespace traffic_testing;

// Fast cars and thin walls: a car at 30 m/s stops at a wall of 0.3 m instead of passing
// through it between two physics steps.
TEST_F(Street, ACarAtThirtyMetresASecondDoesNotPassThroughAThinWall) {
    // At 30 m/s the car covers 0.5 m per rendered frame, more than the thinner wall's 0.3 m.
    // Without a wall it would coast towards z = 60 in the two seconds, so ending below 40 means
    // that it was held.
    for (float thickness : {0.3f, 1.0f}) {
        GameObject* wall = GameObject::create("wall");
        wall->set_tag("Buildings");
        wall->transform().set_position({0, 1.5f, 40});
        wall->add_component<engine::BoxCollider>()->set_size({12, 3, thickness});
        Car c = make_car({}, 0);
        c.ai->mission_car = true;
        frames(2);
        c.rb->set_velocity({0, 0, 30});
        seconds(2);
        EXPECT_LT(c.root->transform().position().z, 40.0f) << thickness;
        engine::destroy(c.root);
        engine::destroy(wall);
        frames(1);
    }
}

}  // namespace
