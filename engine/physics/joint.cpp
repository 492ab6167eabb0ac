/*
 * Ties a joint component's life to its record in the physics world: enabling registers it,
 * disabling or destruction removes it, and a non-null state_ marks it as registered.
 */
#include "engine/physics/joint.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Copies the settings but not the record, which points back to its one owner; the copy registers
// through its own on_enable.
Joint::Joint(const Joint& o)
    : Component(o),
      kind(o.kind),
      connected_body(o.connected_body),
      anchor(o.anchor),
      axis(o.axis),
      swing1_degrees(o.swing1_degrees),
      swing2_degrees(o.swing2_degrees),
      twist_degrees(o.twist_degrees),
      low_degrees(o.low_degrees),
      high_degrees(o.high_degrees),
      state_(nullptr) {}

Joint::~Joint() {
    if (state_ && game_object()) {
        // Unlike world_of, which falls back to the target scene, this does nothing without a scene
        // or a PhysicsWorld.
        if (auto* w = game_object()->scene() ? game_object()->scene()->find_system<PhysicsWorld>() : nullptr)
            w->impl().remove_joint(*this);
    }
}

void Joint::on_enable() {
    if (!state_) physics::world_of(*game_object()).impl().add_joint(*this);
}

void Joint::on_disable() {
    if (state_) physics::world_of(*game_object()).impl().remove_joint(*this);
}

bool Joint::is_built() const {
    if (!state_) return false;
    // Syncing first brings in_world up to date, so state_ is read again afterwards.
    physics::world_of(*game_object()).sync();
    return state_ && state_->in_world;
}

NIMBUS_REGISTER(Joint) {
    t.field("kind", &Joint::kind)
        .field("connected_body", &Joint::connected_body)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("swing1_degrees", &Joint::swing1_degrees)
        .field("swing2_degrees", &Joint::swing2_degrees)
        .field("twist_degrees", &Joint::twist_degrees)
        .field("low_degrees", &Joint::low_degrees)
        .field("high_degrees", &Joint::high_degrees);
}

}  // namespace engine
