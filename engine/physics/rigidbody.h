#pragma once
// Rigidbody: makes its object (and the colliders on it and below it, down to the next body)
// one simulated body in the scene's PhysicsWorld. Units: kilograms, metres, seconds; angular
// velocity in degrees per second; forces in newtons, impulses in newton-seconds, torques in
// newton-metres.
//
// Dynamic bodies write their pose back to their transform after each physics step. Kinematic
// bodies follow their transforms (and so their parents) and push dynamic bodies out of the
// way; move_position / move_rotation move them over the next step with the matching velocity.
// Writing a body's transform (or a parent's) teleports the body before the next step or query,
// keeping its velocity.
//
// A body whose position or velocity becomes NaN or infinite is logged once and taken out of the
// simulation; writing its transform with finite values puts it back at rest.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

namespace physics::detail {
struct BodyState;
}

enum class ForceMode {
    Force,           // newtons, over the next step (continuous: add it every step)
    Acceleration,    // metres per second squared, over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// Frozen axes, world axes. Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr bool has(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
           static_cast<std::uint32_t>(flag);
}

class Rigidbody : public Component {
    NIMBUS_COMPONENT(Rigidbody, Component)
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float kilograms);  // values <= 0 are refused
    bool is_kinematic() const { return is_kinematic_; }
    void set_kinematic(bool kinematic);  // same value: no cost
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);
    bool freeze_rotation() const { return has(constraints_, RigidbodyConstraints::FreezeRotation); }
    void set_freeze_rotation(bool freeze);
    // Local to the object (scaled with it); default the object's origin.
    Vec3 center_of_mass() const { return center_of_mass_; }
    void set_center_of_mass(Vec3 local);
    Vec3 world_center_of_mass() const;
    // Fraction of linear / angular velocity lost per second, 0 to 1.
    float drag() const { return drag_; }
    void set_drag(float d);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d);

    // Metres per second, world.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Degrees per second about each world axis.
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 degrees_per_second);

    // Pose in the physics world (the object's pose; the centre of mass is not included).
    Vec3 position() const;
    Quat rotation() const;
    // Kinematic bodies: reach the pose at the end of the next step, moving there.
    void move_position(Vec3 p);
    void move_rotation(Quat q);

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A blast: the body is pushed away from `centre` (lowered by `upwards_modifier` metres,
    // which lifts the push) by `force` scaled down linearly from full at the centre to zero at
    // `radius`, measured to the body's centre of mass; nothing beyond the radius. The game gives
    // one-off blasts, so the default mode is Impulse (a Force would act for one step only).
    void add_explosion_force(float force, Vec3 centre, float radius, float upwards_modifier = 0,
                             ForceMode mode = ForceMode::Impulse);

    bool is_sleeping() const;
    // Before the body is in the world (an object still being built, or not yet enabled) the
    // request is kept: the body enters the world asleep, where it stays until something
    // touches or pushes it. Props placed at rest use this to skip the settling every new body
    // goes through. wake_up() before that cancels the request.
    void sleep();
    void wake_up();

    // True while the body is out of the simulation for non-finite state.
    bool is_quarantined() const;

    void on_enable() override;
    void on_disable() override;
    void on_parent_changed() override;

    // Engine-internal.
    physics::detail::BodyState* physics_state() const { return state_; }
    void internal_set_state(physics::detail::BodyState* s) { state_ = s; }
    bool internal_take_sleep_request() {
        bool r = sleep_requested_;
        sleep_requested_ = false;
        return r;
    }

private:
    void changed();
    float mass_ = 1.0f;
    bool is_kinematic_ = false;
    bool use_gravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 center_of_mass_;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    bool sleep_requested_ = false;  // sleep() before the body was built
    physics::detail::BodyState* state_ = nullptr;  // owned by the world; never copied
};

}  // namespace engine
