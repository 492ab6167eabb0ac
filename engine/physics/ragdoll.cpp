/*
 * Turns a set of skeleton bones into a ragdoll and later switches it between following the
 * skeleton and falling freely. Building adds colliders first, then bodies, then joints, because a
 * body takes its centre of mass from the collider and a joint needs its parent's body. The result
 * starts dormant, with kinematic bodies and disabled colliders. RagdollLimbs gathers the bodies
 * and colliders under a root and flips both together.
 */
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

namespace {

// Axis of the bone's local frame closest to `local_dir`.
CapsuleCollider::Axis main_axis(Vec3 d) {
    // Signs are dropped because a capsule is the same both ways along its axis: (0.1, -0.4, 0.05)
    // gives Y. Ties go to X, then Y.
    Vec3 a{std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    if (a.x >= a.y && a.x >= a.z) return CapsuleCollider::Axis::X;
    if (a.y >= a.z) return CapsuleCollider::Axis::Y;
    return CapsuleCollider::Axis::Z;
}

// Lays a capsule from the bone's origin to the given world point, centred halfway in the bone's
// own frame. A bone 0.4 long with radius 0.06 gets a height of 0.46.
void add_capsule(Transform& bone, Vec3 end_world, float radius) {
    Vec3 local = bone.inverse_transform_point(end_world);
    auto* c = bone.game_object()->add_component<CapsuleCollider>();
    c->set_direction(main_axis(local));
    float len = local.magnitude();
    // A short bone caps the radius at half its length, so 0.08 long with 0.06 asked for gives
    // 0.04. The floor of 0.01 keeps a zero-length bone from getting an empty shape.
    c->set_radius(std::min(radius, std::max(len * 0.5f, 0.01f)));
    c->set_height(len + 2.0f * c->radius() * 0.5f);
    c->set_center(local * 0.5f);
}

// The limb's mass sits at the middle of its collider, as a solid limb's does; it also lets the
// body hold the collider's shape directly instead of through a compound.
Rigidbody* add_body(Transform& bone, float mass) {
    // A body already on the bone is reused and gets the new mass.
    auto* rb = bone.game_object()->get_component<Rigidbody>();
    if (!rb) rb = bone.game_object()->add_component<Rigidbody>();
    rb->set_mass(mass);
    if (const Collider* c = bone.game_object()->get_component<Collider>()) {
        // The kind decides which class the cast may assume. Shapes not listed leave the centre of
        // mass as it was.
        switch (c->shape_kind()) {
            case ColliderShape::Box: rb->set_center_of_mass(static_cast<const BoxCollider*>(c)->center()); break;
            case ColliderShape::Sphere: rb->set_center_of_mass(static_cast<const SphereCollider*>(c)->center()); break;
            case ColliderShape::Capsule: rb->set_center_of_mass(static_cast<const CapsuleCollider*>(c)->center()); break;
            default: break;
        }
    }
    // The limb follows its transform until RagdollLimbs::set_kinematic(false) lets it go.
    rb->set_kinematic(true);
    return rb;
}

// The joint sits on the child bone and points at its parent's body. The axis comes in world space
// and is stored in the bone's frame, so it depends on the pose at build time.
void add_joint(Transform& bone, Rigidbody* parent, Joint::Kind kind, Vec3 axis_world) {
    auto* j = bone.game_object()->add_component<Joint>();
    j->kind = kind;
    j->connected_body = parent;
    j->axis = bone.inverse_transform_direction(axis_world).normalized();
    if (kind == Joint::Kind::Hinge) {
        // All on one side of zero, so an elbow or knee folds one way only.
        j->low_degrees = -120;
        j->high_degrees = 0;
    } else {
        j->swing1_degrees = 40;
        j->swing2_degrees = 40;
        j->twist_degrees = 20;
    }
}

}  // namespace

// Returns false before anything is added when a required bone is missing; hands and feet may be
// null. Colliders and joints are always added anew, so build once per skeleton.
bool build_ragdoll(const RagdollBones& b, const RagdollOptions& o) {
    Transform* need[] = {b.hips,           b.chest,          b.head,
                         b.left_upper_arm, b.left_lower_arm, b.right_upper_arm,
                         b.right_lower_arm, b.left_upper_leg, b.left_lower_leg,
                         b.right_upper_leg, b.right_lower_leg};
    for (Transform* t : need)
        if (!t) return false;
    const float m = o.total_mass;
    const float r = o.limb_radius;

    // Hips and chest: boxes spanning up to the next bone; head: a sphere.
    Vec3 hips_to_chest = b.chest->position() - b.hips->position();
    // The minimum sizes here and below keep the boxes solid when two bones share a position.
    float torso = std::max(hips_to_chest.magnitude(), 0.1f);
    float width = std::max(distance(b.left_upper_leg->position(), b.right_upper_leg->position()), 0.2f);
    auto* hb = b.hips->game_object()->add_component<BoxCollider>();
    hb->set_center(b.hips->inverse_transform_point(b.hips->position() + hips_to_chest * 0.5f));
    // Sizes are along the bone's own axes, with the torso length on Y. A width of 0.2 and a torso
    // of 0.3 give 0.28 by 0.3 by 0.16.
    hb->set_size({width * 1.4f, torso, width * 0.8f});
    Vec3 chest_to_head = b.head->position() - b.chest->position();
    float upper = std::max(chest_to_head.magnitude(), 0.1f);
    float shoulders =
        std::max(distance(b.left_upper_arm->position(), b.right_upper_arm->position()), 0.2f);
    auto* cb = b.chest->game_object()->add_component<BoxCollider>();
    cb->set_center(b.chest->inverse_transform_point(b.chest->position() + chest_to_head * 0.5f));
    cb->set_size({shoulders, upper, width * 0.8f});
    auto* hs = b.head->game_object()->add_component<SphereCollider>();
    hs->set_radius(r * 1.6f);
    // Moved by exactly one sphere radius along the line from chest to head, so the sphere touches
    // the head bone's origin instead of surrounding it.
    hs->set_center(b.head->inverse_transform_direction(chest_to_head.normalized()) * (r * 1.6f));

    // Without a hand or foot, the lower part is taken to be as long as the upper and to run on in
    // the same direction.
    auto limb = [&](Transform* upper_t, Transform* lower_t, Transform* end_t, float radius) {
        add_capsule(*upper_t, lower_t->position(), radius);
        Vec3 end = end_t ? end_t->position()
                         : lower_t->position() + (lower_t->position() - upper_t->position());
        add_capsule(*lower_t, end, radius * 0.85f);
    };
    limb(b.left_upper_arm, b.left_lower_arm, b.left_hand, r);
    limb(b.right_upper_arm, b.right_lower_arm, b.right_hand, r);
    // Legs are thicker than arms: a limb radius of 0.06 gives 0.09 for the thigh and 0.0765 below
    // the knee.
    limb(b.left_upper_leg, b.left_lower_leg, b.left_foot, r * 1.5f);
    limb(b.right_upper_leg, b.right_lower_leg, b.right_foot, r * 1.5f);

    // Mass shares (percent): hips 16, chest 22, head 8, upper arm 3.5, lower arm 2.5, upper
    // leg 12, lower leg 9.
    Rigidbody* hips = add_body(*b.hips, m * 0.16f);
    // Limbs come in pairs, so the shares add up to 46 + 2 x 27 = 100 percent; changing one means
    // balancing another. A total of 80 puts 17.6 on the chest.
    Rigidbody* chest = add_body(*b.chest, m * 0.22f);
    Rigidbody* head = add_body(*b.head, m * 0.08f);
    Rigidbody* lua = add_body(*b.left_upper_arm, m * 0.035f);
    Rigidbody* lla = add_body(*b.left_lower_arm, m * 0.025f);
    Rigidbody* rua = add_body(*b.right_upper_arm, m * 0.035f);
    Rigidbody* rla = add_body(*b.right_lower_arm, m * 0.025f);
    Rigidbody* lul = add_body(*b.left_upper_leg, m * 0.12f);
    Rigidbody* lll = add_body(*b.left_lower_leg, m * 0.09f);
    Rigidbody* rul = add_body(*b.right_upper_leg, m * 0.12f);
    Rigidbody* rll = add_body(*b.right_lower_leg, m * 0.09f);

    Vec3 side = (b.right_upper_leg->position() - b.left_upper_leg->position()).normalized();
    // Both upper legs at one point give no direction, and the hinges need an axis.
    if (side.sqr_magnitude() == 0.0f) side = Vec3::right();
    auto twist_axis = [](Transform* from, Transform* to) {
        Vec3 d = to->position() - from->position();
        return d.sqr_magnitude() > 0 ? d.normalized() : Vec3::down();
    };
    // The joints form a tree with the hips as root: each other body hangs from exactly one parent.
    add_joint(*b.chest, hips, Joint::Kind::ConeTwist, twist_axis(b.hips, b.chest));
    add_joint(*b.head, chest, Joint::Kind::ConeTwist, twist_axis(b.chest, b.head));
    add_joint(*b.left_upper_arm, chest, Joint::Kind::ConeTwist, twist_axis(b.left_upper_arm, b.left_lower_arm));
    add_joint(*b.right_upper_arm, chest, Joint::Kind::ConeTwist, twist_axis(b.right_upper_arm, b.right_lower_arm));
    add_joint(*b.left_upper_leg, hips, Joint::Kind::ConeTwist, twist_axis(b.left_upper_leg, b.left_lower_leg));
    add_joint(*b.right_upper_leg, hips, Joint::Kind::ConeTwist, twist_axis(b.right_upper_leg, b.right_lower_leg));
    // Elbows and knees bend about the body's side axis.
    add_joint(*b.left_lower_arm, lua, Joint::Kind::Hinge, side);
    add_joint(*b.right_lower_arm, rua, Joint::Kind::Hinge, side);
    add_joint(*b.left_lower_leg, lul, Joint::Kind::Hinge, side);
    add_joint(*b.right_lower_leg, rul, Joint::Kind::Hinge, side);
    (void)head;
    (void)lla;
    (void)rla;
    (void)lll;
    (void)rll;

    // Off until the ragdoll is released, so the dormant limbs do not collide with anything.
    for (Transform* t : need)
        if (auto* c = t->game_object()->get_component<Collider>()) c->set_enabled(false);
    return true;
}

// Replaces what was gathered before. It takes every body and collider found under the root,
// including ones build_ragdoll did not make, so those are switched too.
void RagdollLimbs::collect(GameObject& root) {
    bodies_.clear();
    colliders_.clear();
    for (Rigidbody* rb : root.get_components_in_children<Rigidbody>(true)) bodies_.emplace_back(rb);
    for (Collider* c : root.get_components_in_children<Collider>(true)) colliders_.emplace_back(c);
}

// False releases the ragdoll: bodies become dynamic and colliders come on; true does the reverse.
// Limbs destroyed since collect() give a null reference and are skipped.
void RagdollLimbs::set_kinematic(bool kinematic) {
    for (const Ref<Rigidbody>& r : bodies_)
        if (Rigidbody* rb = r.get()) rb->set_kinematic(kinematic);
    for (const Ref<Collider>& r : colliders_)
        if (Collider* c = r.get()) c->set_enabled(!kinematic);
}

}  // namespace engine::physics
