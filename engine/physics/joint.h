#pragma once
// Joint: ties this object's Rigidbody to `connected_body` (a ragdoll limb to its parent limb).
// Cone-twist joints (shoulders, hips, neck) let the limb swing inside a cone about `axis` and
// twist about it; hinge joints (elbows, knees) turn about `axis` only, between `low_degrees`
// and `high_degrees`. The pivot is `anchor`, local to this object. The two joined bodies do not
// collide with each other. The joint is built when both bodies are in the world and holds only
// while at least one of them is dynamic.
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

namespace physics::detail {
struct JointState;
}

class Joint : public Component {
    NIMBUS_COMPONENT(Joint, Component)
public:
    enum class Kind { ConeTwist, Hinge };

    Joint() = default;
    Joint(const Joint& o);
    ~Joint() override;

    Kind kind = Kind::ConeTwist;
    Ref<Rigidbody> connected_body;
    Vec3 anchor;                 // metres, local to this object
    Vec3 axis{1, 0, 0};          // local; twist axis (cone) or hinge axis
    float swing1_degrees = 30;   // cone half-angles
    float swing2_degrees = 30;
    float twist_degrees = 20;
    float low_degrees = -120;    // hinge limits
    float high_degrees = 0;

    void on_enable() override;
    void on_disable() override;

    // True while Bullet holds a constraint for this joint.
    bool is_built() const;

    physics::detail::JointState* physics_state() const { return state_; }
    void internal_set_state(physics::detail::JointState* s) { state_ = s; }

private:
    physics::detail::JointState* state_ = nullptr;
};

}  // namespace engine
