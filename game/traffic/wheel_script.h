#pragma once
// One wheel of a car: a ray suspension that tells the car whether its wheels touch the ground,
// moves the wheel mesh up and down, turns a front wheel's steering pivot with the car's
// steering and spins the mesh with the car's speed. It sits on the wheel's own object, which
// carries the sphere collider; the mesh is `wheelObj`.
//
// All four ground flags of the car follow whichever wheel changed its state last, so the car
// sees either every wheel on the ground or none.
//
// The wheels under one parent (a car's Wheel_Colliders) cast their ground rays together, once
// a frame, when the first of them updates: one physics query per car instead of one per wheel.
// A ray reaches the bottom of the suspension travel; what lies further down is not ground and
// leaves the mesh hanging the full range, as nothing under the wheel does.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

class main_car_ai_script;

class wheel_script : public engine::Behaviour {
    NIMBUS_COMPONENT(wheel_script, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> body_and_wheel_meshes;  // scene: the car's root object
    engine::Ref<engine::GameObject> turnObj;   // scene: a front wheel's steering pivot
    engine::Ref<engine::GameObject> wheelObj;  // scene: the mesh moved and spun
    bool frontTire = false;                    // scene: read by nothing
    float wheelHangDistance = 1;               // scene: suspension travel factor
    float suspensionRange = 0;                 // metres, from the radius at start-up
    float radius = 0;                          // the sphere collider's radius
    engine::Vec3 goalPos;                      // the mesh's target local position
    engine::Vec3 WheelstartPos;                // the mesh's local position at start-up
    bool touchGround = false;

    void start() override;
    // The ground ray and the contact flags. The mesh follows after animation, so that no
    // wheel's ray waits for the physics world to take in another wheel's mesh move.
    void update() override;
    void late_update() override;
    void setTouchGround(bool bool_);

private:
    main_car_ai_script* car() const;
    // The ground rays of this wheel and its siblings, for this frame.
    void cast_rays();
    float hang_ = 10;  // this frame's ray distance below the wheel's radius (10: nothing hit)
    bool ray_hit_ = false;
    std::uint64_t ray_frame_ = ~std::uint64_t{0};  // the frame hang_ and ray_hit_ are of
};
