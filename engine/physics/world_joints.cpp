// The physics world's joints: registration and the Bullet constraints built between two bodies
// once both are in the world.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_helpers.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics::detail {

void WorldImpl::add_joint(Joint& j) {
    auto* s = new JointState;
    s->owner = &j;
    joints_.push_back(s);
    j.internal_set_state(s);
    joints_dirty_ = true;
    structure_dirty_ = true;
}

// The constraint leaves the world before the delete frees it, since Bullet keeps a raw pointer.
void WorldImpl::remove_joint(Joint& j) {
    JointState* s = j.physics_state();
    if (!s) return;
    if (s->in_world) world_->removeConstraint(s->constraint.get());
    erase_value(joints_, s);
    j.internal_set_state(nullptr);
    delete s;
}

// Drops the constraints that use this body but keeps the joint states, so sync_joints can build
// them again once both bodies are back.
void WorldImpl::remove_joints_of(BodyState& b) {
    for (JointState* j : joints_) {
        if (j->a != &b && j->b != &b) continue;
        if (j->in_world) world_->removeConstraint(j->constraint.get());
        j->in_world = false;
        j->constraint.reset();
        j->a = j->b = nullptr;
    }
    joints_dirty_ = true;
}

void WorldImpl::sync_joints() {
    joints_dirty_ = false;
    for (JointState* j : joints_) {
        Joint& joint = *j->owner;
        Rigidbody* ra = joint.get_component<Rigidbody>();
        Rigidbody* rbb = joint.connected_body.get();
        BodyState* a = ra ? ra->physics_state() : nullptr;
        BodyState* b = rbb ? rbb->physics_state() : nullptr;
        // Both bodies must be built, in the world and distinct; a joint connected to its own body
        // is passed over.
        bool ready = a && b && a != b && a->in_world && b->in_world && a->body && b->body;
        // A constraint survives while its two bodies stay the same, so its original pivot and
        // limits hold across body rebuilds.
        if (j->constraint && (!ready || a != j->a || b != j->b)) {
            if (j->in_world) world_->removeConstraint(j->constraint.get());
            j->in_world = false;
            j->constraint.reset();
        }
        if (!ready) continue;
        if (!j->constraint) {
            // Pivot frame from the current poses, kept in each body's own frame.
            const Transform& t = joint.transform();
            Vec3 pivot = t.transform_point(joint.anchor);
            Vec3 ax = t.transform_direction(joint.axis).normalized();
            if (ax.sqr_magnitude() == 0.0f) ax = Vec3::right();
            // The helper must not lie along the axis: for (0, 1, 0), up would give a zero cross
            // product, so forward is used from |y| 0.9 on.
            Vec3 helper = std::fabs(ax.y) < 0.9f ? Vec3::up() : Vec3::forward();
            Vec3 y = cross(helper, ax).normalized();
            Vec3 z = cross(ax, y);
            btMatrix3x3 basis;
            if (joint.kind == Joint::Kind::Hinge) {
                // Bullet hinges turn about the frame's z axis.
                basis = btMatrix3x3(y.x, z.x, ax.x, y.y, z.y, ax.y, y.z, z.z, ax.z);
            } else {
                // Cone-twist twists about the frame's x axis.
                basis = btMatrix3x3(ax.x, y.x, z.x, ax.y, y.y, z.y, ax.z, y.z, z.z);
            }
            btTransform frame(basis, to_bt(pivot));
            // The same world frame seen from each body: unrotated bodies at x 4 and 7 with the
            // pivot at x 5 get 1 and -2. Both frames coincide at build, so limits count from the
            // current pose.
            btTransform fa = a->body->getWorldTransform().inverse() * frame;
            btTransform fb = b->body->getWorldTransform().inverse() * frame;
            const float d2r = kDeg2Rad;
            if (joint.kind == Joint::Kind::Hinge) {
                auto h = std::make_unique<btHingeConstraint>(*a->body, *b->body, fa, fb);
                h->setLimit(joint.low_degrees * d2r, joint.high_degrees * d2r);
                j->constraint = std::move(h);
            } else {
                auto c = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
                c->setLimit(joint.swing1_degrees * d2r, joint.swing2_degrees * d2r,
                            joint.twist_degrees * d2r);
                j->constraint = std::move(c);
            }
            j->a = a;
            j->b = b;
        }
        if (!j->in_world) {
            // True turns off collision between the joined bodies, whose shapes may overlap at the
            // pivot.
            world_->addConstraint(j->constraint.get(), true);
            j->in_world = true;
        }
        // Runs for kept constraints too. Two kinematic bodies cannot be moved by a constraint, so
        // it is off until one of them is dynamic.
        j->constraint->setEnabled(!(a->kinematic && b->kinematic));
    }
}

}  // namespace engine::physics::detail
