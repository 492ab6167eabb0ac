#pragma once
// Humanoid bones: roles, the standard bone tree, and the component that maps roles to the
// bone objects under a character.
//
// Bones are ordinary child objects. The animation pass writes their local rotations (and the
// hips' local position) every frame; anything written to a bone later in the same frame
// (late_update, a ragdoll blend) wins for that frame and is overwritten by the next pass.
// Ragdoll limbs (rigid bodies, colliders) can sit on the bone objects themselves.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

enum class HumanBone : std::uint8_t {
    Hips,
    Spine,
    Chest,
    UpperChest,  // optional: absent in the standard tree unless its length is above 0
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
};
inline constexpr int kHumanBoneCount = 20;

constexpr int bone_index(HumanBone b) { return static_cast<int>(b); }
constexpr std::uint32_t bone_bit(HumanBone b) { return 1u << static_cast<int>(b); }

// The bone object's name in the standard tree ("Hips", "LeftUpperArm"...).
const char* human_bone_name(HumanBone b);
// The role's parent in the standard tree (Hips has none: returns Hips). UpperChest's children
// hang from Chest when UpperChest is absent.
HumanBone human_bone_parent(HumanBone b);

// Which bones a layer drives. An empty mask drives every bone.
struct AvatarMask {
    std::uint32_t bits = 0;
    static AvatarMask full_body() { return {}; }
    // Spine, chest, upper chest, neck, head, both arms and hands.
    static AvatarMask upper_body();
    static AvatarMask lower_body();  // hips and legs
    AvatarMask& add(HumanBone b) {
        bits |= bone_bit(b);
        return *this;
    }
    bool drives(HumanBone b) const { return bits == 0 || (bits & bone_bit(b)) != 0; }
    std::uint32_t effective() const { return bits == 0 ? (1u << kHumanBoneCount) - 1u : bits; }
};

// Lengths in metres for the standard tree. The hips height follows from the legs so that the
// toes rest on the object's ground plane (local y = 0) in the rest pose.
struct HumanoidProportions {
    float hip_width = 0.18f;       // between the upper-leg joints
    float hip_drop = 0.06f;        // hips joint above the upper-leg joints
    float upper_leg = 0.44f;
    float lower_leg = 0.42f;
    float ankle_height = 0.08f;
    float foot_length = 0.14f;     // ankle to toes, forward (+Z)
    float spine = 0.12f;           // hips to spine joint
    float chest = 0.16f;           // spine to chest joint
    float upper_chest = 0.0f;      // chest to upper chest; 0 leaves the bone out
    float neck = 0.22f;            // chest (or upper chest) to neck joint
    float head = 0.1f;             // neck to head joint
    float shoulder_width = 0.34f;  // between the upper-arm joints
    float shoulder_drop = 0.04f;   // upper-arm joints below the neck joint
    float upper_arm = 0.28f;
    float lower_arm = 0.25f;

    float hips_height() const { return hip_drop + upper_leg + lower_leg + ankle_height; }
    // Every length scaled so the standard figure is `height` metres tall (head joint + 0.12).
    static HumanoidProportions of_height(float height);
};

// Maps bone roles to bone objects under the character. Held on the same object as the
// Animator. Bone references are weak handles: copies of a template point at the copied bones.
// The rest pose (each bone's local rotation and position when bound) is what clips are
// relative to: a bone's animated local rotation is rest * clip rotation.
class HumanoidSkeleton : public Component {
    NIMBUS_COMPONENT(HumanoidSkeleton, Component)
public:
    HumanoidSkeleton();

    // The bone's transform, or nullptr when the role is absent or its object was destroyed.
    Transform* bone(HumanBone b) const;
    bool has_bone(HumanBone b) const { return bone(b) != nullptr; }
    // Binds a role to an object (nullptr unbinds) and takes its current local pose as rest.
    void set_bone(HumanBone b, GameObject* bone_object);
    // Binds every role whose standard name is found among the owner's descendants.
    int bind_by_names();
    // Takes every bound bone's current local pose as its rest pose.
    void capture_rest_pose();
    Quat rest_rotation(HumanBone b) const { return rest_rotation_[bone_index(b)]; }
    Vec3 rest_position(HumanBone b) const { return rest_position_[bone_index(b)]; }
    // Puts every bound bone back into its rest pose.
    void reset_to_rest_pose();

    // Builds the standard bone tree under `root` (the hips become the root's first child, so
    // the ragdoll's limbs all sit under it) and adds a bound HumanoidSkeleton to `root`.
    static HumanoidSkeleton* build(GameObject& root, const HumanoidProportions& p = {});

private:
    std::vector<Ref<GameObject>> bones_;
    std::array<Quat, kHumanBoneCount> rest_rotation_{};
    std::array<Vec3, kHumanBoneCount> rest_position_{};
};

}  // namespace engine
