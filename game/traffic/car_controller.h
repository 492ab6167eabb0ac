#pragma once
// A self-contained arcade car driven by the axes "Horizontal" and "Vertical": engine force
// along the flattened forward direction, a turning torque and a sideways grip impulse once it
// moves, and wheel meshes spun with the speed. Nothing else refers to it; the play scene
// parks one in a corner of the city with its own chase camera.
#include <array>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"

class CarController : public engine::Behaviour {
    NIMBUS_COMPONENT(CarController, engine::Behaviour)
public:
    using TransformRef = engine::Ref<engine::GameObject>;

    float horizontal = 0;       // steering axis, -1 to 1
    float maxSpeedToTurn = 0.25f;
    TransformRef frontleftwheel, frontrightwheel, rearleftwheel, rearRightwheel;  // scene: meshes
    TransformRef LFWheelTransform, RFWheelTransform;  // scene: front steering pivots
    float myspeed = 0;          // horizontal speed
    float power = 1200;
    float maxSpeed = 50;
    float carGrip = 70;
    float turnSpeed = 2.5f;
    float slideSpeed = 0;
    engine::Vec3 carRight, carFwd, carUp;
    float throttle = 0;         // throttle axis, -1 to 1
    engine::Vec3 relativeVelocity;
    engine::Vec3 flatDir;
    engine::Vec3 engineForce, turnVec, imp;
    float actualGrip = 0, actualTurn = 0, rev = 1;
    float carMass = 0;
    TransformRef carTransform;
    engine::Ref<engine::Rigidbody> thisRigidbody;
    std::array<TransformRef, 4> wheelTransform;  // front-left, rear-left, front-right, rear-right
    bool wheels_ready = false;  // the four wheel meshes were all assigned at start-up

    void start() override;
    void update() override;
    void late_update() override;
    void fixed_update() override;

    void InitializeCar();
    void SetUpWheels();
    void CarPhysicsUpdate();
    void CheckInput();
    void RotateVisualWheels();
};

class CarCam : public engine::Behaviour {
    NIMBUS_COMPONENT(CarCam, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> target;  // scene: what the camera follows
    float smooth = 0.3f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    std::uint32_t lineOfSightMask = 0;  // scene: layers that block the view
    int Switch = 0;                     // not 0: the camera does nothing
    float yVelocity = 0, xVelocity = 0;

    void update() override;
    // Distance from `target` along `direction` before the view is blocked.
    float AdjustLineOfSight(engine::Vec3 target_point, engine::Vec3 direction);
};
