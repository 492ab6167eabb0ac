/*
 * Keeps a body's settings in the component and leaves the simulation to a Bullet body the world
 * holds behind state_. Enabling registers with the world and fills state_; disabling or destroying
 * takes the body out again. Setters store the value and mark the body for a rebuild, so Bullet
 * sees the change later, not during the call. Queries and pushes go through live(), which first
 * catches up with written transforms; with no usable body, pose queries read the transform,
 * velocities are zero and pushes do nothing.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics::detail::from_bt;
using physics::detail::to_bt;

namespace {
// Null also covers a body not built yet. Quarantine is tested after the sync, because a finite
// transform write can lift it.
btRigidBody* live(physics::detail::BodyState* s) {
    if (!s) return nullptr;
    s->world->sync_body(*s);  // costs nothing when no transform on its chain was written
    return s->quarantined ? nullptr : s->body.get();
}
}  // namespace

// A copy takes the settings and a pending sleep request but starts unregistered: the state points
// back to one owner, and two components sharing it would remove it twice.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      is_kinematic_(o.is_kinematic_),
      use_gravity_(o.use_gravity_),
      constraints_(o.constraints_),
      center_of_mass_(o.center_of_mass_),
      drag_(o.drag_),
      angular_drag_(o.angular_drag_),
      sleep_requested_(o.sleep_requested_),
      state_(nullptr) {}

Rigidbody::~Rigidbody() {
    if (state_) state_->world->remove_body(*this);
}

void Rigidbody::changed() {
    if (state_) state_->world->body_changed(*state_);
}

void Rigidbody::set_mass(float kilograms) {
    // Written as a negation so NaN is refused too, since NaN > 0 is false.
    if (!(kilograms > 0.0f) || kilograms == mass_) return;
    mass_ = kilograms;
    changed();
}
void Rigidbody::set_kinematic(bool kinematic) {
    if (kinematic == is_kinematic_) return;
    is_kinematic_ = kinematic;
    changed();
}
void Rigidbody::set_use_gravity(bool on) {
    if (on == use_gravity_) return;
    use_gravity_ = on;
    changed();
}
void Rigidbody::set_constraints(RigidbodyConstraints c) {
    if (c == constraints_) return;
    constraints_ = c;
    changed();
}
void Rigidbody::set_freeze_rotation(bool freeze) {
    // Works on all three axes and keeps the position bits. With FreezePositionY | FreezeRotationX
    // (4 + 16 = 20), freezing gives 20 | 112 = 116 and unfreezing gives 4, so a single frozen axis
    // is cleared too.
    auto bits = static_cast<std::uint32_t>(constraints_);
    const auto rot = static_cast<std::uint32_t>(RigidbodyConstraints::FreezeRotation);
    set_constraints(static_cast<RigidbodyConstraints>(freeze ? bits | rot : bits & ~rot));
}
void Rigidbody::set_center_of_mass(Vec3 local) {
    if (local.exactly(center_of_mass_)) return;
    center_of_mass_ = local;
    changed();
}
Vec3 Rigidbody::world_center_of_mass() const {
    if (btRigidBody* b = live(state_)) return from_bt(b->getWorldTransform().getOrigin());
    return transform().transform_point(center_of_mass_);
}
void Rigidbody::set_drag(float d) {
    if (d == drag_) return;
    drag_ = d;
    changed();
}
void Rigidbody::set_angular_drag(float d) {
    if (d == angular_drag_) return;
    angular_drag_ = d;
    changed();
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = live(state_);
    return b ? from_bt(b->getLinearVelocity()) : Vec3{};
}
void Rigidbody::set_velocity(Vec3 v) {
    btRigidBody* b = live(state_);
    if (!b || is_kinematic_) return;
    b->setLinearVelocity(to_bt(v));
    b->activate(true);
}
Vec3 Rigidbody::angular_velocity() const {
    btRigidBody* b = live(state_);
    return b ? from_bt(b->getAngularVelocity()) * kRad2Deg : Vec3{};
}
void Rigidbody::set_angular_velocity(Vec3 dps) {
    btRigidBody* b = live(state_);
    if (!b || is_kinematic_) return;
    b->setAngularVelocity(to_bt(dps * kDeg2Rad));
    b->activate(true);
}

Vec3 Rigidbody::position() const {
    btRigidBody* b = live(state_);
    if (!b) return transform().position();
    const btTransform& w = b->getWorldTransform();
    // Takes the centre-of-mass offset, turned into world space, back off Bullet's origin: origin
    // (0, 2, 0) with offset (0, 0.5, 0) and no rotation gives (0, 1.5, 0).
    return from_bt(w.getOrigin()) - from_bt(w.getRotation()) * state_->com_offset;
}
Quat Rigidbody::rotation() const {
    btRigidBody* b = live(state_);
    if (!b) return transform().rotation();
    return physics::detail::same_hemisphere(from_bt(b->getWorldTransform().getRotation()),
                                            transform().rotation());
}

void Rigidbody::move_position(Vec3 p) {
    if (!is_kinematic_ || !state_) {
        transform().set_position(p);
        return;
    }
    state_->has_move_position = true;
    state_->move_position = p;
}
void Rigidbody::move_rotation(Quat q) {
    if (!is_kinematic_ || !state_) {
        transform().set_rotation(q);
        return;
    }
    state_->has_move_rotation = true;
    state_->move_rotation = q.normalized();
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    btRigidBody* b = live(state_);
    if (!b || is_kinematic_) return;
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(to_bt(f)); break;
    // Force is divided by mass in the step, so multiplying first cancels it: 5 m/s² on 10 kg is
    // applied as 50 N.
    case ForceMode::Acceleration: b->applyCentralForce(to_bt(f * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(to_bt(f)); break;
    case ForceMode::VelocityChange:
        // Writing the velocity directly skips the linear factor Bullet applies to forces and
        // impulses, so it is applied by hand or frozen axes would move.
        b->setLinearVelocity(b->getLinearVelocity() + to_bt(f) * b->getLinearFactor());
        break;
    }
    b->activate(true);
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
    btRigidBody* b = live(state_);
    if (!b || is_kinematic_) return;
    switch (mode) {
    case ForceMode::Force: b->applyTorque(to_bt(t)); break;
    case ForceMode::Acceleration: {
        // Degrees per second squared, whatever the inertia.
        btVector3 a = to_bt(t * kDeg2Rad);
        // Torque is inertia times angular acceleration, and Bullet keeps the inverse inertia, so
        // it is inverted back. A zero determinant means some axis has no finite inertia, and the
        // torque is skipped.
        btMatrix3x3 inv = b->getInvInertiaTensorWorld();
        if (inv.determinant() != 0.0f) b->applyTorque(inv.inverse() * a);
        break;
    }
    case ForceMode::Impulse: b->applyTorqueImpulse(to_bt(t)); break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + to_bt(t * kDeg2Rad) * b->getAngularFactor());
        break;
    }
    b->activate(true);
}

void Rigidbody::add_explosion_force(float force, Vec3 centre, float radius, float upwards_modifier,
                                    ForceMode mode) {
    if (!live(state_) || is_kinematic_) return;
    Vec3 com = world_center_of_mass();
    float d = distance(com, centre);
    if (radius > 0.0f && d > radius) return;
    // Linear: force 100, radius 4 and distance 1 give 0.75, so 75. A radius of zero or less means
    // no limit and full force at any distance.
    float falloff = radius > 0.0f ? 1.0f - d / radius : 1.0f;
    // The lowered centre only tilts the direction; the distance above is to the true centre. A
    // body exactly on the lowered centre has no direction and goes straight up.
    Vec3 dir = (com - (centre - Vec3::up() * upwards_modifier)).normalized();
    if (dir.sqr_magnitude() == 0.0f) dir = Vec3::up();
    add_force(dir * (force * falloff), mode);
}

bool Rigidbody::is_sleeping() const {
    btRigidBody* b = live(state_);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::sleep() {
    // Tests the built body rather than live(), so a quarantined body is not taken for one still to
    // be built. A kinematic body stores no request.
    if (!state_ || !state_->body) {
        sleep_requested_ = !is_kinematic_;
        return;
    }
    if (btRigidBody* b = live(state_); b && !is_kinematic_) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::wake_up() {
    sleep_requested_ = false;
    if (btRigidBody* b = live(state_); b && !is_kinematic_) b->activate(true);
}
bool Rigidbody::is_quarantined() const { return state_ && state_->quarantined; }

void Rigidbody::on_enable() {
    if (!state_) physics::world_of(*game_object()).impl().add_body(*this);
}
void Rigidbody::on_disable() {
    if (state_) state_->world->remove_body(*this);
}
void Rigidbody::on_parent_changed() {
    if (state_) state_->world->body_moved_in_hierarchy(*state_);
}

NIMBUS_REGISTER(Rigidbody) {
    t.field("mass", &Rigidbody::mass_)
        .field("is_kinematic", &Rigidbody::is_kinematic_)
        .field("use_gravity", &Rigidbody::use_gravity_)
        .field("constraints", &Rigidbody::constraints_)
        .field("center_of_mass", &Rigidbody::center_of_mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angular_drag", &Rigidbody::angular_drag_);
}

}  // namespace engine
