/*
 * Ties human bone roles to scene objects and keeps the local pose each bound bone had when bound.
 * build creates a new tree of child objects from a set of lengths, while bind_by_names adopts
 * objects that already carry the names in kNames; both go through set_bone, which stores reference
 * and rest pose together. The capture and reset passes use the checked lookup in bone, so unbound
 * roles are skipped there. Pose bones before binding them, or call capture_rest_pose afterwards.
 */
#include "engine/animation/humanoid.h"

#include <unordered_map>

namespace engine {

namespace {
// Indexed by bone_index, so the order must match HumanBone: index 6 is LeftUpperArm. build names
// its objects from this table and bind_by_names searches for the same strings, so renaming an
// entry affects both.
constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",        "UpperChest",    "Neck",
    "Head",          "LeftUpperArm",  "LeftLowerArm", "LeftHand",      "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg",  "LeftFoot",
    "LeftToes",      "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes",
};
}  // namespace

const char* human_bone_name(HumanBone b) {
    int i = bone_index(b);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : "?";
}

HumanBone human_bone_parent(HumanBone b) {
    using B = HumanBone;
    switch (b) {
        case B::Hips: return B::Hips;
        case B::Spine: return B::Hips;
        case B::Chest: return B::Spine;
        case B::UpperChest: return B::Chest;
        case B::Neck: return B::UpperChest;
        case B::Head: return B::Neck;
        case B::LeftUpperArm: return B::UpperChest;
        case B::LeftLowerArm: return B::LeftUpperArm;
        case B::LeftHand: return B::LeftLowerArm;
        case B::RightUpperArm: return B::UpperChest;
        case B::RightLowerArm: return B::RightUpperArm;
        case B::RightHand: return B::RightLowerArm;
        case B::LeftUpperLeg: return B::Hips;
        case B::LeftLowerLeg: return B::LeftUpperLeg;
        case B::LeftFoot: return B::LeftLowerLeg;
        case B::LeftToes: return B::LeftFoot;
        case B::RightUpperLeg: return B::Hips;
        case B::RightLowerLeg: return B::RightUpperLeg;
        case B::RightFoot: return B::RightLowerLeg;
        case B::RightToes: return B::RightFoot;
    }
    return B::Hips;
}

AvatarMask AvatarMask::upper_body() {
    AvatarMask m;
    using B = HumanBone;
    for (B b : {B::Spine, B::Chest, B::UpperChest, B::Neck, B::Head, B::LeftUpperArm,
                B::LeftLowerArm, B::LeftHand, B::RightUpperArm, B::RightLowerArm, B::RightHand})
        m.add(b);
    return m;
}

// Takes bit 0 and bits 12 to 19, while upper_body takes bits 1 to 11: the two share no bone and
// together cover all 20.
AvatarMask AvatarMask::lower_body() {
    AvatarMask m;
    using B = HumanBone;
    for (B b : {B::Hips, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, B::LeftToes,
                B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, B::RightToes})
        m.add(b);
    return m;
}

HumanoidProportions HumanoidProportions::of_height(float height) {
    HumanoidProportions p;
    // Measured on the unscaled defaults: 1.00 up to the hips, 0.60 more to the head joint and 0.12
    // above it give 1.72. A height of 0.86 makes k 0.5; zero or a negative height keeps the
    // defaults.
    float standard = p.hips_height() + p.spine + p.chest + p.upper_chest + p.neck + p.head + 0.12f;
    float k = height > 0.0f ? height / standard : 1.0f;
    // A length field missing from this list would keep its default size. upper_chest starts at 0
    // and scales to 0, so that bone stays absent.
    for (float* f : {&p.hip_width, &p.hip_drop, &p.upper_leg, &p.lower_leg, &p.ankle_height,
                     &p.foot_length, &p.spine, &p.chest, &p.upper_chest, &p.neck, &p.head,
                     &p.shoulder_width, &p.shoulder_drop, &p.upper_arm, &p.lower_arm})
        *f *= k;
    return p;
}

HumanoidSkeleton::HumanoidSkeleton() : bones_(kHumanBoneCount) {}

Transform* HumanoidSkeleton::bone(HumanBone b) const {
    int i = bone_index(b);
    // Tests the vector's real size, not kHumanBoneCount, so a shorter bones_ yields nullptr and
    // not a read past its end.
    if (i < 0 || i >= static_cast<int>(bones_.size())) return nullptr;
    GameObject* g = bones_[i].get();
    return g ? &g->transform() : nullptr;
}

void HumanoidSkeleton::set_bone(HumanBone b, GameObject* bone_object) {
    int i = bone_index(b);
    if (i < 0 || i >= kHumanBoneCount) return;
    if (bones_.size() < kHumanBoneCount) bones_.resize(kHumanBoneCount);
    bones_[i] = bone_object;
    rest_rotation_[i] = bone_object ? bone_object->transform().local_rotation() : Quat{};
    rest_position_[i] = bone_object ? bone_object->transform().local_position() : Vec3{};
}

int HumanoidSkeleton::bind_by_names() {
    if (!game_object()) return 0;
    std::unordered_map<std::string, GameObject*> by_name;
    game_object()->transform().for_each_descendant([&](Transform& t) {
        by_name.emplace(t.game_object()->name(), t.game_object());  // first in depth order wins
    });
    int bound = 0;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto it = by_name.find(kNames[i]);
        // A role with no matching name keeps whatever it was bound to before and is not counted.
        if (it == by_name.end()) continue;
        set_bone(static_cast<HumanBone>(i), it->second);
        ++bound;
    }
    return bound;
}

void HumanoidSkeleton::capture_rest_pose() {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (Transform* t = bone(static_cast<HumanBone>(i))) {
            rest_rotation_[i] = t->local_rotation();
            rest_position_[i] = t->local_position();
        }
}

void HumanoidSkeleton::reset_to_rest_pose() {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (Transform* t = bone(static_cast<HumanBone>(i))) {
            t->set_local_rotation(rest_rotation_[i]);
            t->set_local_position(rest_position_[i]);
        }
}

HumanoidSkeleton* HumanoidSkeleton::build(GameObject& root, const HumanoidProportions& p) {
    using B = HumanBone;
    std::array<GameObject*, kHumanBoneCount> made{};
    // Parents must be made before their children, because the parent's entry in made is null until
    // then. Hips ignores the parent argument and hangs from root.
    auto make = [&](B b, B parent, Vec3 local) {
        GameObject* g = GameObject::create(human_bone_name(b));
        Transform* pt = b == B::Hips ? &root.transform() : &made[bone_index(parent)]->transform();
        g->transform().set_parent(pt, false);
        g->transform().set_local_position(local);
        g->set_layer(root.layer());
        made[bone_index(b)] = g;
    };
    const float hw = p.hip_width * 0.5f, sw = p.shoulder_width * 0.5f;
    make(B::Hips, B::Hips, {0, p.hips_height(), 0});
    make(B::Spine, B::Hips, {0, p.spine, 0});
    make(B::Chest, B::Spine, {0, p.chest, 0});
    // Neck and both upper arms hang from the highest chest bone that exists, so the chain holds
    // without UpperChest.
    B top = B::Chest;
    if (p.upper_chest > 0.0f) {
        make(B::UpperChest, B::Chest, {0, p.upper_chest, 0});
        top = B::UpperChest;
    }
    make(B::Neck, top, {0, p.neck, 0});
    make(B::Head, B::Neck, {0, p.head, 0});
    // Arms in a T pose: left along -X, right along +X.
    make(B::LeftUpperArm, top, {-sw, p.neck - p.shoulder_drop, 0});
    make(B::LeftLowerArm, B::LeftUpperArm, {-p.upper_arm, 0, 0});
    make(B::LeftHand, B::LeftLowerArm, {-p.lower_arm, 0, 0});
    make(B::RightUpperArm, top, {sw, p.neck - p.shoulder_drop, 0});
    make(B::RightLowerArm, B::RightUpperArm, {p.upper_arm, 0, 0});
    make(B::RightHand, B::RightLowerArm, {p.lower_arm, 0, 0});
    // Going down a leg uses up hips_height: with the defaults, 1.00 - 0.06 - 0.44 - 0.42 - 0.08 =
    // 0, which puts the toes at root's local y = 0.
    make(B::LeftUpperLeg, B::Hips, {-hw, -p.hip_drop, 0});
    make(B::LeftLowerLeg, B::LeftUpperLeg, {0, -p.upper_leg, 0});
    make(B::LeftFoot, B::LeftLowerLeg, {0, -p.lower_leg, 0});
    make(B::LeftToes, B::LeftFoot, {0, -p.ankle_height, p.foot_length});
    make(B::RightUpperLeg, B::Hips, {hw, -p.hip_drop, 0});
    make(B::RightLowerLeg, B::RightUpperLeg, {0, -p.upper_leg, 0});
    make(B::RightFoot, B::RightLowerLeg, {0, -p.lower_leg, 0});
    make(B::RightToes, B::RightFoot, {0, -p.ankle_height, p.foot_length});
    made[bone_index(B::Hips)]->transform().set_as_first_sibling();

    HumanoidSkeleton* s = root.get_component<HumanoidSkeleton>();
    if (!s) s = root.add_component<HumanoidSkeleton>();
    // Runs after the positions are set, since set_bone records them as the rest pose. A skipped
    // UpperChest is null in made, which also clears an old binding on a reused component.
    for (int i = 0; i < kHumanBoneCount; ++i) s->set_bone(static_cast<B>(i), made[i]);
    return s;
}

NIMBUS_REGISTER(HumanoidSkeleton) { t.field("bones", &HumanoidSkeleton::bones_); }

}  // namespace engine
