/*
 * Drives a car from two input axes and moves a chase camera behind a target. The frame step turns
 * body velocity and the stored axes into engine force, turning torque and sideways grip; the fixed
 * step applies these, and the late step steers and spins the wheel meshes. Body, mass and wheel
 * list are gathered once at start, and without a body no force is worked out or applied. The
 * camera reaches its subject only through its own target reference.
 */
#include "game/traffic/car_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

using engine::GameObject;
using engine::Vec3;

// The direction and force vectors and wheelTransform are not registered; start-up and the frame
// step fill them.
NIMBUS_REGISTER(CarController) {
    using C = CarController;
    t.field("horizontal", &C::horizontal)
        .field("maxSpeedToTurn", &C::maxSpeedToTurn)
        .field("frontleftwheel", &C::frontleftwheel)
        .field("frontrightwheel", &C::frontrightwheel)
        .field("rearleftwheel", &C::rearleftwheel)
        .field("rearRightwheel", &C::rearRightwheel)
        .field("LFWheelTransform", &C::LFWheelTransform)
        .field("RFWheelTransform", &C::RFWheelTransform)
        .field("myspeed", &C::myspeed)
        .field("power", &C::power)
        .field("maxSpeed", &C::maxSpeed)
        .field("carGrip", &C::carGrip)
        .field("turnSpeed", &C::turnSpeed)
        .field("slideSpeed", &C::slideSpeed)
        .field("throttle", &C::throttle)
        .field("actualGrip", &C::actualGrip)
        .field("actualTurn", &C::actualTurn)
        .field("rev", &C::rev)
        .field("carMass", &C::carMass)
        .field("carTransform", &C::carTransform)
        .field("thisRigidbody", &C::thisRigidbody)
        .field("wheels_ready", &C::wheels_ready);
    t.method("InitializeCar", &C::InitializeCar).method("SetUpWheels", &C::SetUpWheels);
}

NIMBUS_REGISTER(CarCam) {
    using C = CarCam;
    t.field("target", &C::target)
        .field("smooth", &C::smooth)
        .field("distance", &C::distance)
        .field("height", &C::height)
        .field("Angle", &C::Angle)
        .field("lineOfSightMask", &C::lineOfSightMask)
        .field("Switch", &C::Switch)
        .field("yVelocity", &C::yVelocity)
        .field("xVelocity", &C::xVelocity);
}

void CarController::start() { InitializeCar(); }

void CarController::InitializeCar() {
    carTransform = game_object();
    thisRigidbody = get_component<engine::Rigidbody>();
    // Taken once, so the turning torque keeps this axis even when the body later tilts.
    carUp = transform().up();
    engine::Rigidbody* rb = thisRigidbody.get();
    // Also a snapshot: a later change of the body's mass does not reach the forces scaled by it.
    carMass = rb ? rb->mass() : 0;
    carFwd = Vec3::forward();
    carRight = Vec3::right();
    SetUpWheels();
    if (rb) rb->set_center_of_mass({0, -0.75f, 0.35f});
}

void CarController::SetUpWheels() {
    // All four or none: with one missing, wheelTransform keeps its empty references and no mesh
    // spins.
    if (!frontleftwheel || !rearleftwheel || !frontrightwheel || !rearRightwheel) {
        engine::log::info("wheel transforms never assigned");
        wheels_ready = false;
        return;
    }
    wheelTransform = {frontleftwheel, rearleftwheel, frontrightwheel, rearRightwheel};
    wheels_ready = true;
}

void CarController::update() {
    // Forces are worked out before the axes are read, so they use the previous frame's input.
    CarPhysicsUpdate();
    CheckInput();
}

void CarController::CarPhysicsUpdate() {
    engine::Rigidbody* rb = thisRigidbody.get();
    if (!rb) return;
    engine::Transform& tr = transform();
    Vec3 v = rb->velocity();
    v.y = 0;
    Vec3 f = tr.forward();
    f.y = 0;
    flatDir = f.normalized();
    relativeVelocity = tr.inverse_transform_direction(v);
    slideSpeed = engine::dot(v, tr.right());
    myspeed = v.magnitude();
    const float along = engine::dot(v, flatDir);
    rev = along < 0 ? -1.0f : 1.0f;  // standing still counts as forward
    engineForce = flatDir * (power * throttle * carMass);
    // Steering flips in reverse, as rev is either -1 or 1.
    actualTurn = rev < 0.1f ? -horizontal : horizontal;
    turnVec = carUp * (turnSpeed * actualTurn * carMass * 800);
    // Grip falls with speed: with carGrip 70 it is 100 at rest, 85 at speed 25 and 70 at 50.
    actualGrip = engine::lerp(100, carGrip, myspeed * 0.02f);
    // Points against the sideways slide, so it damps drifting without slowing forward motion.
    imp = tr.right() * -(actualGrip * slideSpeed * carMass);
}

void CarController::CheckInput() {
    horizontal = engine::input::get_axis("Horizontal");
    throttle = engine::input::get_axis("Vertical");
}

void CarController::fixed_update() {
    engine::Rigidbody* rb = thisRigidbody.get();
    if (!rb) return;
    const float dt = engine::time::delta_time();
    if (myspeed < maxSpeed) rb->add_force(engineForce * dt);
    // Below this speed neither torque nor grip acts, so a parked car cannot turn on the spot;
    // exactly at it, only grip does.
    if (myspeed > maxSpeedToTurn) {
        rb->add_torque(turnVec * dt);
        rb->add_force(imp * dt);
    } else if (myspeed == maxSpeedToTurn) {
        rb->add_force(imp * dt);
    }
}

void CarController::late_update() { RotateVisualWheels(); }

void CarController::RotateVisualWheels() {
    // Wheels that were never assigned are left out rather than stepped.
    const float dt = engine::time::delta_time();
    if (GameObject* lf = LFWheelTransform.get()) {
        const Vec3 e = lf->transform().local_euler_angles();
        // Only yaw is replaced, up to 30 degrees each way; the right pivot copies the left one's
        // whole rotation, so it moves only if the left exists.
        const engine::Quat steer = engine::Quat::euler(e.x, 30 * horizontal, e.z);
        lf->transform().set_local_rotation(steer);
        if (GameObject* rf = RFWheelTransform.get()) rf->transform().set_local_rotation(steer);
    }
    // Radians to degrees: at forward speed 10 and a 0.02 s frame, 10 * 1.6 * 0.02 = 0.32 rad,
    // about 18.3 degrees.
    const float spin = relativeVelocity.z * 1.6f * dt * 57.29578f;
    for (const TransformRef& w : wheelTransform)
        if (GameObject* m = w.get()) m->transform().rotate(carRight * spin, engine::Space::Self);
}

void CarCam::update() {
    if (Switch != 0) return;
    GameObject* t = target.get();
    if (!t) return;
    const float dt = engine::time::delta_time();
    engine::Transform& tr = transform();
    const Vec3 mine = tr.euler_angles();
    const Vec3 theirs = t->transform().euler_angles();
    // xVelocity and yVelocity carry the damping state between frames and must not be reset here.
    const float pitch = engine::smooth_damp_angle(mine.x, theirs.x + Angle, xVelocity, smooth, dt);
    const float yaw = engine::smooth_damp_angle(mine.y, theirs.y, yVelocity, smooth, dt);
    // Set before the rotation is read below, so the offset uses this frame's angles.
    tr.set_euler_angles({pitch, yaw, 0});
    const Vec3 d = tr.rotation() * Vec3::back();
    const Vec3 p = t->transform().position() + Vec3{0, height, 0};
    tr.set_position(p + d * AdjustLineOfSight(p, d));
}

float CarCam::AdjustLineOfSight(Vec3 target_point, Vec3 direction) {
    engine::physics::RaycastHit hit;
    // The ray runs from the target outwards, so the nearest blocker pulls the camera in; a zero
    // mask skips the test.
    if (lineOfSightMask != 0 &&
        engine::physics::raycast(target_point, direction, &hit, distance, lineOfSightMask))
        return hit.distance;
    return distance;
}
