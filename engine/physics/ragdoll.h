#pragma once
// Ragdolls: limb bodies on a humanoid skeleton, joined by joints, and one switch between
// animated (limbs kinematic, their colliders off) and loose (limbs dynamic, colliders on).
// Bones are plain transforms, so any skeleton (the animation module's humanoid) can feed it.
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Transform;
class GameObject;
class Rigidbody;
class Collider;

namespace physics {

// The eleven limbs, each the transform of a bone. The four end points (hands and feet) are
// optional and only give the lower limbs their length; missing ones reuse the upper limb's.
struct RagdollBones {
    Transform* hips = nullptr;
    Transform* chest = nullptr;  // spine or chest: the upper body
    Transform* head = nullptr;
    Transform* left_upper_arm = nullptr;
    Transform* left_lower_arm = nullptr;
    Transform* right_upper_arm = nullptr;
    Transform* right_lower_arm = nullptr;
    Transform* left_upper_leg = nullptr;
    Transform* left_lower_leg = nullptr;
    Transform* right_upper_leg = nullptr;
    Transform* right_lower_leg = nullptr;
    Transform* left_hand = nullptr;
    Transform* right_hand = nullptr;
    Transform* left_foot = nullptr;
    Transform* right_foot = nullptr;
};

struct RagdollOptions {
    float total_mass = 70.0f;  // kilograms, shared out over the limbs
    float limb_radius = 0.07f; // metres, arm capsules; legs are 1.5 x, the head 1.6 x
};

// Gives each bone a Rigidbody, a collider (boxes for hips and chest, a sphere for the head,
// capsules along the limbs) and, for every bone but the hips, a Joint to its parent limb:
// cone-twist for neck, shoulders and hips, hinge for elbows and knees. Every limb starts
// kinematic with its collider off. False (and nothing added) when a required bone is missing.
bool build_ragdoll(const RagdollBones& bones, const RagdollOptions& options = {});

// The limb bodies and colliders under an object, collected once so the switch walks two
// prepared arrays.
class RagdollLimbs {
public:
    // Every Rigidbody and Collider in the hierarchy of `root`, `root` itself included.
    void collect(GameObject& root);
    // kinematic = true: limbs kinematic, colliders off (animated); false: dynamic, colliders on.
    void set_kinematic(bool kinematic);
    const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
    const std::vector<Ref<Collider>>& colliders() const { return colliders_; }

private:
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Ref<Collider>> colliders_;
};

}  // namespace physics
}  // namespace engine
