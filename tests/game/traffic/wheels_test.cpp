// Wheels, the arcade car and its chase camera.
#include "engine/input/input.h"
#include "game/traffic/car_controller.h"
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

TEST_F(Street, AWheelOverNothingHangsItsMeshTheFullRangeAndReportsNoGround) {
    Car c = make_car({0, 0, 0}, 0, false);
    // Set before the car is activated, so it already holds in the first of the frames below.
    c.ai->mission_car = true;
    c.root->set_active(true);
    frames(5);
    for (wheel_script* w : c.wheels) EXPECT_TRUE(w->touchGround);
    EXPECT_TRUE(c.ai->touchLF && c.ai->touchRB);
    // Lift the car far above a hole in the world: nothing under the rays.
    c.rb->set_kinematic(true);
    // The body is kinematic by now, so it stays at this height instead of falling back into reach
    // of something during the two seconds.
    c.root->transform().set_position({1000, 50, 1000});
    seconds(2);
    for (wheel_script* w : c.wheels) {
        EXPECT_FALSE(w->touchGround);
        // The full range is a third of the wheel's radius, and the mesh hangs that far below its
        // start position.
        EXPECT_NEAR(w->suspensionRange, w->radius / 3, 1e-5f);
        const Vec3 mesh = w->wheelObj->transform().local_position();
        EXPECT_NEAR(mesh.y, w->WheelstartPos.y - w->suspensionRange, 1e-3f);
    }
    EXPECT_FALSE(c.ai->touchLB || c.ai->touchLF || c.ai->touchRB || c.ai->touchRF);
}

TEST_F(Street, TheWheelThatChangedLastDecidesAllFourFlags) {
    Car c = make_car({0, 0, 0}, 0, false);
    c.ai->mission_car = true;
    c.root->set_active(true);
    frames(5);
    // No frame runs between these calls and the checks, so the wheels' own ground tests cannot
    // overwrite the flags.
    c.wheels[0]->setTouchGround(false);  // only the front-left has lost the ground
    EXPECT_FALSE(c.ai->touchLB || c.ai->touchLF || c.ai->touchRB || c.ai->touchRF);
    // The front-left wheel is still off the ground here, yet all four flags turn true: they hold
    // the latest report, not one state per wheel.
    c.wheels[3]->setTouchGround(true);
    EXPECT_TRUE(c.ai->touchLB && c.ai->touchLF && c.ai->touchRB && c.ai->touchRF);
}

TEST_F(Street, FrontWheelsSteerAndEveryWheelSpinsWithTheSpeed) {
    Car c = make_car({0, 0, 0}, 0, false);
    c.ai->mission_car = true;
    c.root->set_active(true);
    frames(2);
    c.ai->inputX = 0.5f;
    c.ai->zVel = 6;
    const engine::Quat before = c.wheels[2]->wheelObj->transform().local_rotation();
    // Called directly rather than through a frame, so nothing can replace inputX and zVel before
    // the wheels read them.
    c.wheels[0]->late_update();
    c.wheels[2]->late_update();
    EXPECT_NEAR(c.wheels[0]->turnObj->transform().local_euler_angles().y, 16.5f, 1e-3f);
    EXPECT_FALSE(c.wheels[2]->turnObj);  // back wheels have no pivot
    // Only a lower bound, because the angle turned depends on the length of the frame.
    EXPECT_GT(engine::angle(before, c.wheels[2]->wheelObj->transform().local_rotation()), 0.5f);
}

// ---- the arcade car

struct Arcade : Street {
    GameObject* car = nullptr;
    CarController* ctl = nullptr;
    engine::Rigidbody* rb = nullptr;
    Arcade() {
        car = GameObject::create("arcade");
        // The box is 0.8 high, so its underside starts at 0.2 and the car first has to drop onto
        // the ground.
        car->transform().set_position({0, 0.6f, 0});
        rb = car->add_component<engine::Rigidbody>();
        rb->set_mass(400);
        car->add_component<engine::BoxCollider>()->set_size({1.6f, 0.8f, 3.6f});
        ctl = car->add_component<CarController>();
        for (auto* r : {&ctl->frontleftwheel, &ctl->frontrightwheel, &ctl->rearleftwheel, &ctl->rearRightwheel})
            *r = child(car, "wheel");
        ctl->LFWheelTransform = child(car, "pivot_lf");
        ctl->RFWheelTransform = child(car, "pivot_rf");
    }
    // Both axes go into a single scripted entry, steering in slot 0 and throttle in slot 1, so
    // they take effect together.
    void drive(float h, float v) {
        engine::input::ScriptEntry e;
        e.state.axes[0] = h;
        e.state.axes[1] = v;
        eng.system<engine::Input>().play({e});
    }
};

TEST_F(Arcade, StandingStillItNeitherTurnsNorGripsButItsEngineStillPushes) {
    frames(30);  // settled on the ground
    drive(1, 1);
    const float yaw = car->transform().euler_angles().y;
    // Gives the input and a physics step up to ten frames to act, and stops at the first forward
    // motion. If the car never moves, the loop still ends and the velocity check fails.
    int steps = 0;
    while (rb->velocity().z <= 0 && steps++ < 10) frames(1);
    // The first physics step that moves it started from a standstill: engine force only.
    EXPECT_GT(rb->velocity().z, 0.0f) << "the engine force acts from a standstill";
    EXPECT_NEAR(rb->angular_velocity().y, 0.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-3f);
    // The difference is taken as an angle, so a yaw that slips from 0 to just under 360 does not
    // read as a full turn.
    EXPECT_NEAR(engine::delta_angle(yaw, car->transform().euler_angles().y), 0.0f, 1e-3f);
}

TEST_F(Arcade, DrivingBackwardsInvertsTheSteering) {
    frames(3);
    drive(1, 0);
    frames(1);  // the axes are read after the physics values of a frame
    // The velocity is set by hand so that the sign of rev depends on the direction of travel
    // alone, with no throttle applied.
    rb->set_velocity({0, 0, 5});
    frames(1);
    EXPECT_EQ(ctl->rev, 1.0f);
    EXPECT_EQ(ctl->actualTurn, ctl->horizontal);
    rb->set_velocity({0, 0, -5});
    frames(1);
    EXPECT_EQ(ctl->rev, -1.0f);
    EXPECT_EQ(ctl->actualTurn, -ctl->horizontal);
    // Without a nonzero input the two actualTurn checks would pass even if the sign were never
    // flipped, since zero equals its own negative.
    EXPECT_GT(ctl->horizontal, 0.0f);
    EXPECT_LT(ctl->turnVec.y, 0.0f);
}

TEST_F(Arcade, MissingWheelsAreLoggedOnceAndLeftOutOfTheFrameSteps) {
    engine::log::clear();
    // Removed before the first frame, so the controller never runs with a complete set of wheels.
    ctl->rearleftwheel = nullptr;
    frames(3);
    EXPECT_TRUE(engine::log::contains("wheel transforms never assigned"));
    EXPECT_FALSE(ctl->wheels_ready);
    drive(0.5f, 1);
    seconds(1);  // the steps run on what is there
    EXPECT_GT(rb->velocity().magnitude(), 0.1f);
    // Half input turns the front pivot 15 degrees although a rear wheel is missing.
    EXPECT_NEAR(ctl->LFWheelTransform->transform().local_euler_angles().y, 15.0f, 0.5f);
}

TEST_F(Arcade, TheChaseCameraStaysAtItsFullDistanceWithTheDefaultMask) {
    GameObject* cam = GameObject::create("chase");
    auto* chase = cam->add_component<CarCam>();
    chase->target = car;
    // A wall right behind the car: the empty default mask sees through it.
    GameObject* wall = GameObject::create("wall");
    wall->transform().set_position({0, 1, -3});
    wall->add_component<engine::BoxCollider>()->set_size({10, 10, 0.5f});
    // Time for the camera to reach its resting place before the distance is measured.
    frames(120);
    const Vec3 pivot = car->transform().position() + Vec3{0, chase->height, 0};
    EXPECT_NEAR((cam->transform().position() - pivot).magnitude(), chase->distance, 1e-3f);
    chase->lineOfSightMask = engine::layers::kAll;
    frames(2);
    // The wall's near face is 2.75 behind the car's centre; the bound of 3.5 leaves room for the
    // slant of the line to the camera.
    EXPECT_LT((cam->transform().position() - pivot).magnitude(), 3.5f);
}

}  // namespace
