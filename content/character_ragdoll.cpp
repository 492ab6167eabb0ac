// Ragdoll limbs on a person's skeleton (the hero's too): eleven limb bodies with their joints,
// sized by the body's build, and the layer rule that keeps a fallen body's own capsule out of
// its limbs' way.
#include "content/characters.h"
#include "engine/animation/humanoid.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace content {

namespace {

// How a body falls: heavy enough to lie still, damped so nothing spins or flails, joints
// inside what a body can do.
constexpr RagdollTuning kTuning{
    .limb_drag = 0.05f,
    .limb_angular_drag = 0.9f,
    .shoulder_swing = 70,
    .hip_swing = 35,
    .neck_swing = 30,
    .spine_swing = 25,
    .twist = 15,
    .knee_bend = 130,
    .elbow_bend = 130,
};

}  // namespace

void ragdoll_layer_rules() {
    // A fallen body's root (and its capsule) sits on "RagdollLayer" while the limbs stay on the
    // body's layer: without this the capsule would push its own limbs apart.
    engine::physics::set_layer_collision(layer_slots::RagdollLayer, layer_slots::Enemy, false);
    engine::physics::set_layer_collision(layer_slots::RagdollLayer, layer_slots::Player, false);
}

bool add_ragdoll_limbs(engine::HumanoidSkeleton& sk, float mass, float build) {
    using engine::HumanBone;
    engine::physics::RagdollBones b;
    b.hips = sk.bone(HumanBone::Hips);
    b.chest = sk.bone(HumanBone::Chest);
    b.head = sk.bone(HumanBone::Head);
    b.left_upper_arm = sk.bone(HumanBone::LeftUpperArm);
    b.left_lower_arm = sk.bone(HumanBone::LeftLowerArm);
    b.right_upper_arm = sk.bone(HumanBone::RightUpperArm);
    b.right_lower_arm = sk.bone(HumanBone::RightLowerArm);
    b.left_upper_leg = sk.bone(HumanBone::LeftUpperLeg);
    b.left_lower_leg = sk.bone(HumanBone::LeftLowerLeg);
    b.right_upper_leg = sk.bone(HumanBone::RightUpperLeg);
    b.right_lower_leg = sk.bone(HumanBone::RightLowerLeg);
    b.left_hand = sk.bone(HumanBone::LeftHand);
    b.right_hand = sk.bone(HumanBone::RightHand);
    b.left_foot = sk.bone(HumanBone::LeftFoot);
    b.right_foot = sk.bone(HumanBone::RightFoot);
    if (!engine::physics::build_ragdoll(b, {.total_mass = mass, .limb_radius = 0.06f * (0.8f + 0.2f * build)}))
        return false;
    engine::GameObject* hips = b.hips->game_object();
    for (engine::Rigidbody* rb : hips->get_components_in_children<engine::Rigidbody>(true)) {
        rb->set_drag(kTuning.limb_drag);
        rb->set_angular_drag(kTuning.limb_angular_drag);
    }
    for (engine::Joint* j : hips->get_components_in_children<engine::Joint>(true)) {
        const engine::Transform& t = j->transform();
        if (j->kind == engine::Joint::Kind::Hinge) {
            const bool knee = &t == b.left_lower_leg || &t == b.right_lower_leg;
            j->low_degrees = -(knee ? kTuning.knee_bend : kTuning.elbow_bend);
            j->high_degrees = 0;
            continue;
        }
        float swing = kTuning.spine_swing;
        if (&t == b.left_upper_arm || &t == b.right_upper_arm) swing = kTuning.shoulder_swing;
        else if (&t == b.left_upper_leg || &t == b.right_upper_leg) swing = kTuning.hip_swing;
        else if (&t == b.head) swing = kTuning.neck_swing;
        j->swing1_degrees = j->swing2_degrees = swing;
        j->twist_degrees = kTuning.twist;
    }
    return true;
}

}  // namespace content
