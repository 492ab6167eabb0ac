// Ragdoll limbs and joints.
#include "engine/physics/joint.h"
#include "engine/physics/ragdoll.h"
#include "physics_fixture.h"

namespace physics_test {

namespace {
// A standing humanoid skeleton under root/Armature, feet at the root's height.
struct Skeleton {
    GameObject* root;
    physics::RagdollBones bones;
};
// The position is set in world space after parenting, so the bone ends up at world wherever its
// parent stands. The parent must already be in place, since moving it later would carry this bone
// along.
Transform* bone(const char* name, Transform* parent, Vec3 world) {
    GameObject* g = GameObject::create(name);
    g->transform().set_parent(parent, false);
    g->transform().set_position(world);
    return &g->transform();
}
// Bones are made from the hips outward because each call needs its parent's transform. Every
// position is offset by at, and left and right mirror each other in x.
Skeleton make_skeleton(Vec3 at) {
    Skeleton s;
    s.root = GameObject::create("person");
    s.root->transform().set_position(at);
    Transform* arm = bone("Armature", &s.root->transform(), at);
    auto& b = s.bones;
    b.hips = bone("hips", arm, at + Vec3{0, 1.0f, 0});
    b.chest = bone("chest", b.hips, at + Vec3{0, 1.3f, 0});
    b.head = bone("head", b.chest, at + Vec3{0, 1.6f, 0});
    b.left_upper_arm = bone("l_arm", b.chest, at + Vec3{-0.2f, 1.5f, 0});
    b.left_lower_arm = bone("l_forearm", b.left_upper_arm, at + Vec3{-0.45f, 1.5f, 0});
    b.right_upper_arm = bone("r_arm", b.chest, at + Vec3{0.2f, 1.5f, 0});
    b.right_lower_arm = bone("r_forearm", b.right_upper_arm, at + Vec3{0.45f, 1.5f, 0});
    b.left_upper_leg = bone("l_thigh", b.hips, at + Vec3{-0.1f, 0.95f, 0});
    b.left_lower_leg = bone("l_shin", b.left_upper_leg, at + Vec3{-0.1f, 0.5f, 0});
    b.right_upper_leg = bone("r_thigh", b.hips, at + Vec3{0.1f, 0.95f, 0});
    b.right_lower_leg = bone("r_shin", b.right_upper_leg, at + Vec3{0.1f, 0.5f, 0});
    b.left_foot = bone("l_foot", b.left_lower_leg, at + Vec3{-0.1f, 0.08f, 0});
    b.right_foot = bone("r_foot", b.right_lower_leg, at + Vec3{0.1f, 0.08f, 0});
    return s;
}
}  // namespace

TEST_F(PhysicsTest, RagdollBuildsLimbsJointsAndSwitchesInOneCall) {
    ground();
    Skeleton s = make_skeleton({0, 0, 0});
    // Clearing the head in a copy leaves s.bones whole for the build that must succeed.
    physics::RagdollBones missing = s.bones;
    missing.head = nullptr;
    EXPECT_FALSE(physics::build_ragdoll(missing));
    ASSERT_TRUE(physics::build_ragdoll(s.bones));
    physics::RagdollLimbs limbs;
    // Child 0 of the root is the Armature, the only child make_skeleton gives it.
    limbs.collect(*s.root->transform().child(0)->game_object());
    ASSERT_EQ(limbs.bodies().size(), 11u);
    ASSERT_EQ(limbs.colliders().size(), 11u);
    int hinges = 0, cones = 0;
    for (Joint* j : s.root->get_components_in_children<Joint>()) {
        (j->kind == Joint::Kind::Hinge ? hinges : cones) += 1;
        EXPECT_NE(j->connected_body.get(), nullptr);
    }
    // Four hinges and six others make ten joints, one fewer than the 11 bodies, as a single tree
    // of limbs needs.
    EXPECT_EQ(hinges, 4);
    EXPECT_EQ(cones, 6);
    // Animated: limbs kinematic, colliders off, nothing to find.
    step(2);
    // A radius of 1 about y = 1 just reaches the ground's top at y = 0, so a limb collider left on
    // would raise the count above one.
    EXPECT_TRUE(physics::overlap_sphere({0, 1, 0}, 1.0f, layers::kAll).size() == 1);  // ground only
    for (const auto& rb : limbs.bodies()) EXPECT_TRUE(rb->is_kinematic());

    // Gaps between neighbouring bones, taken before the fall for comparison after it: 0.95 - 0.5 =
    // 0.45 for the leg and 0.45 - 0.2 = 0.25 for the arm.
    float shin = distance(s.bones.left_lower_leg->position(), s.bones.left_upper_leg->position());
    float forearm = distance(s.bones.right_lower_arm->position(), s.bones.right_upper_arm->position());
    limbs.set_kinematic(false);
    for (const auto& rb : limbs.bodies()) EXPECT_FALSE(rb->is_kinematic());
    // Checked before any step: the switch itself must have built the joints.
    for (Joint* j : s.root->get_components_in_children<Joint>()) EXPECT_TRUE(j->is_built());
    step(150);
    // It fell and lies on the ground, still in one piece.
    EXPECT_LT(s.bones.head->position().y, 0.6f);
    // The lower bound catches a body that fell through the ground.
    EXPECT_GT(s.bones.head->position().y, 0.0f);
    EXPECT_NEAR(distance(s.bones.left_lower_leg->position(), s.bones.left_upper_leg->position()), shin, 0.05f);
    EXPECT_NEAR(distance(s.bones.right_lower_arm->position(), s.bones.right_upper_arm->position()), forearm, 0.05f);
    // One hit would be the ground alone; more than one shows that limb colliders came on with the
    // switch.
    EXPECT_GT(physics::overlap_sphere(s.bones.hips->position(), 0.3f).size(), 1u);
    // Back to animated: frozen where it lies, colliders off.
    limbs.set_kinematic(true);
    // Read after the switch, so the comparison covers only the 20 steps that follow.
    Vec3 hips = s.bones.hips->position();
    step(20);
    EXPECT_TRUE(s.bones.hips->position() == hips);
    EXPECT_EQ(physics::overlap_sphere(hips, 0.3f).size(), 1u);
}

// A copied joint must connect to a body inside the copy; one still tied to the original's limb
// would fail the is_child_of check.
TEST_F(PhysicsTest, RagdollCopiesKeepTheirOwnJoints) {
    Skeleton s = make_skeleton({0, 0, 0});
    ASSERT_TRUE(physics::build_ragdoll(s.bones));
    GameObject* copy = instantiate(*s.root, {5, 0, 0}, Quat::identity());
    for (Joint* j : copy->get_components_in_children<Joint>())
        EXPECT_TRUE(j->connected_body->game_object()->transform().is_child_of(copy->transform()));
}

}  // namespace physics_test
