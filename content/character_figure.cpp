// A person's figure: shaped parts on the humanoid skeleton's bones, sized by the look's build,
// coloured by its skin, hair and clothes, with the headwear and details of its kind.
#include "content/character_figure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::HumanBone;
using engine::Quat;
using engine::Vec3;

GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    go->transform().set_local_position(local);
    return go;
}

// Turns by the angle between the two directions about their cross product. limb uses it to lay a
// capsule's Y axis along a bone.
Quat from_to(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized(), b = to.normalized();
    const Vec3 axis = engine::cross(a, b);
    // Parallel directions leave no usable axis, and the sign of the dot product tells the two
    // cases apart. An arm bone along (0, -1, 0) has dot -1 with up and gets a half turn about X,
    // which is at right angles to the up vector that limb passes.
    if (axis.sqr_magnitude() < 1e-10f) return engine::dot(a, b) > 0 ? Quat::identity() : Quat::angle_axis(180, {1, 0, 0});
    return Quat::angle_axis(engine::angle(a, b), axis);
}

// Shapes of the same size share one mesh, so the renderer draws every person's parts of that
// shape together (colours stay per part). Sizes are rounded to centimetres to keep them few.
engine::MeshPtr shared_shape(char kind, float radius, float height) {
    // The cache keeps its meshes for the rest of the process and has no lock, so figures must be
    // built on one thread at a time.
    static std::map<std::tuple<char, int, int>, engine::MeshPtr> meshes;
    // Adding 0.5 before the cast rounds to the nearest: a hair ball of 0.113 gives 11.8 and so 11.
    // The mesh is then built from the rounded size, so it depends on the key and not on who asked
    // first.
    const int r = static_cast<int>(radius * 100 + 0.5f), h = static_cast<int>(height * 100 + 0.5f);
    engine::MeshPtr& m = meshes[{kind, r, h}];
    if (!m) {
        const float rr = static_cast<float>(r) / 100, hh = static_cast<float>(h) / 100;
        m = kind == 'c'   ? engine::meshes::capsule(rr, hh, 10)
            : kind == 'y' ? engine::meshes::cylinder(rr, hh, 12)
                          : engine::meshes::sphere(rr, 12);
    }
    return m;
}

engine::MeshRenderer* part(GameObject* bone, const std::string& name, engine::MeshPtr mesh, Vec3 local, Quat rot,
                           Color colour, Vec3 scale = {1, 1, 1}) {
    GameObject* go = child(bone, name, local);
    go->transform().set_local_rotation(rot);
    go->transform().set_local_scale(scale);
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = colour;
    return mr;
}

engine::MeshRenderer* box(GameObject* bone, const std::string& name, Vec3 size, Vec3 local, Color colour,
                          Quat rot = Quat::identity()) {
    return part(bone, name, engine::meshes::unit_box(), local, rot, colour, size);
}

engine::MeshRenderer* ball(GameObject* bone, const std::string& name, float radius, Vec3 local, Color colour,
                           Vec3 scale = {1, 1, 1}) {
    return part(bone, name, shared_shape('s', radius, 0), local, Quat::identity(), colour, scale);
}

// A capsule from a bone's joint to its child's joint.
void limb(engine::HumanoidSkeleton& sk, HumanBone from, HumanBone to, float radius, Color colour) {
    engine::Transform* a = sk.bone(from);
    engine::Transform* b = sk.bone(to);
    if (!a || !b) return;
    const Vec3 d = b->local_position();
    // The capsule is centred halfway to the child joint and is 1.2 radii longer than the bone, so
    // it overlaps the next limb and hides the joint. A bone of 0.28 with radius 0.05 gives a
    // height of 0.28 + 0.06 = 0.34.
    part(a->game_object(), std::string(engine::human_bone_name(from)) + "_part",
         shared_shape('c', radius, d.magnitude() + radius * 1.2f), d * 0.5f, from_to(Vec3::up(), d), colour);
}

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Colour keys for the caches below: looks come from a small palette, so a few steps per
// channel keep the meshes few and shared.
int colour_key(Color c) {
    // Each channel becomes a step from 0 to 31 and takes 5 bits, so channels must stay within 0 to
    // 1 or they would spill into their neighbour. A skin of (0.96, 0.80, 0.69) gives 30, 25 and
    // 21, packed as 30720 + 800 + 21 = 31541. Alpha is left out.
    auto q = [](float v) { return static_cast<int>(v * 31 + 0.5f); };
    return (q(c.r) << 10) | (q(c.g) << 5) | q(c.b);
}

// The face as one mesh in the head bone's frame: whites and pupils, brows, nose and mouth
// (or sunglasses), coloured per vertex and set just proud of the head ball, whose centre is
// 0.08 above the joint and 0.01 forward, scaled (0.92, 1.05, 0.98). One part per face keeps a
// crowd's draw and transform cost what it was with a single pair of eye dots.
engine::MeshPtr face_mesh(const CharacterLook& look, float head_r) {
    static std::map<std::tuple<int, int, bool, int>, engine::MeshPtr> meshes;
    const int r_mm = static_cast<int>(head_r * 1000 + 0.5f);
    // Whatever changes the baked boxes has to be in this key: skin for the nose, hair for the
    // brows, the sunglasses and the head size. Looks whose colours round to the same steps get the
    // exact colours of the first one built.
    engine::MeshPtr& m = meshes[{colour_key(look.skin), colour_key(look.hair), look.sunglasses, r_mm}];
    if (m) return m;
    m = std::make_shared<engine::Mesh>();
    m->name = "face";
    // Half axes of the head ellipsoid. They and the centre repeat the scale and offset that
    // build_figure gives Head_part, and must change together with them, or the features would sink
    // in or float.
    const float rx = head_r * 0.92f, ry = head_r * 1.05f, rz = head_r * 0.98f;
    const Vec3 centre{0, 0.08f, 0.01f};
    // A feature of depth d centred where the head's surface is at (x, y), sunk by a third.
    auto on_face = [&](float x, float y, Vec3 size, Color c) {
        // Solves the ellipsoid equation for z. With a head radius of 0.105, an eye at x 0.0357 and
        // y 0.1 has u 0.37 and v 0.18, so z is 0.01 + 0.1029 * 0.911 = 0.104. The max keeps a
        // point outside the head's outline from giving the root of a negative number.
        const float u = x / rx, v = (y - centre.y) / ry;
        const float z = centre.z + rz * std::sqrt(std::max(0.0f, 1 - u * u - v * v));
        m->add_box({x, y, z + size.z * 0.2f}, size, c);
    };
    const Color white{0.95f, 0.95f, 0.92f, 1}, iris{0.16f, 0.2f, 0.26f, 1}, lips{0.6f, 0.32f, 0.3f, 1};
    const Color shade = darker(look.skin, 0.86f);
    const float e = head_r * 0.34f;  // eye spacing from the middle
    if (look.sunglasses) {
        on_face(0, 0.1f, {head_r * 1.5f, 0.032f, 0.018f}, {0.04f, 0.04f, 0.05f, 1});
    } else {
        for (float side : {-1.0f, 1.0f}) {
            on_face(side * e, 0.1f, {0.03f, 0.02f, 0.012f}, white);
            // Same centre as the white but deeper, so its front stands 0.014 out of the surface
            // against 0.0084 and is not buried inside the white.
            on_face(side * e, 0.1f, {0.013f, 0.014f, 0.02f}, iris);
        }
    }
    for (float side : {-1.0f, 1.0f}) on_face(side * e, 0.125f, {0.038f, 0.009f, 0.012f}, look.hair);
    on_face(0, 0.075f, {0.022f, 0.038f, 0.03f}, shade);
    on_face(0, 0.045f, {0.045f, 0.009f, 0.012f}, lips);
    m->changed();
    return m;
}

// A hand hanging along the bone's -Y: palm, the fingers a little forward, the thumb in front.
engine::MeshPtr hand_mesh(Color colour) {
    static std::map<int, engine::MeshPtr> meshes;
    engine::MeshPtr& m = meshes[colour_key(colour)];
    if (m) return m;
    m = std::make_shared<engine::Mesh>();
    m->name = "hand";
    m->add_box({0, -0.05f, 0.0f}, {0.035f, 0.075f, 0.07f}, colour);
    m->add_box({0, -0.1f, 0.012f}, {0.03f, 0.05f, 0.062f}, darker(colour, 0.95f));
    m->add_box({0, -0.055f, 0.043f}, {0.024f, 0.048f, 0.022f}, colour);
    m->changed();
    return m;
}

}  // namespace

FigureBones build_figure(engine::HumanoidSkeleton& sk, const CharacterLook& look) {
    // Unlike limb, which skips a missing bone, this needs the bone to exist, so the skeleton must
    // have each one named through it.
    auto bone = [&](HumanBone b) { return sk.bone(b)->game_object(); };
    const float w = look.build;
    const float s = look.height / 1.8f;  // head and hands follow the body's size a little
    // A height of 1.90 is 5.6 percent above the reference 1.8 but makes the head only 0.8 percent
    // larger.
    const float head_r = 0.105f * (0.85f + 0.15f * s);

    // Torso and hips.
    const float torso_h = (sk.bone(HumanBone::Neck)->position() - sk.bone(HumanBone::Spine)->position()).magnitude();
    // The build goes into the scale and not the radius, so the mesh varies only with the torso's
    // length. A build of 1.25 scales the width by 1.31 but the depth by only 1.05.
    part(bone(HumanBone::Spine), "Body", shared_shape('c', 0.16f, torso_h + 0.2f), {0, torso_h * 0.5f, 0},
         Quat::identity(), look.top, {w * 1.05f, 1, 0.8f + 0.2f * w});
    box(bone(HumanBone::Hips), "Pelvis", {0.31f * w, 0.17f, 0.2f * (0.85f + 0.15f * w)}, {0, -0.02f, 0}, look.bottom);
    box(bone(HumanBone::Hips), "Belt", {0.32f * w, 0.04f, 0.21f * (0.85f + 0.15f * w)}, {0, 0.06f, 0},
        look.vest || look.tie ? look.accent : darker(look.bottom, 0.5f));
    if (look.vest)
        box(bone(HumanBone::Chest), "Vest", {0.36f * w, 0.3f, 0.27f * (0.85f + 0.15f * w)}, {0, -0.04f, 0},
            darker(look.top, 0.6f));
    if (look.vest && look.headwear == Headwear::PoliceCap)
        box(bone(HumanBone::Chest), "Badge", {0.05f, 0.06f, 0.02f}, {-0.08f * w, 0.04f, 0.14f * (0.85f + 0.15f * w)},
            look.accent);
    if (look.tie) {
        box(bone(HumanBone::Chest), "Shirt", {0.1f, 0.26f, 0.02f}, {0, -0.02f, 0.135f * (0.8f + 0.2f * w)},
            {0.92f, 0.92f, 0.92f, 1});
        box(bone(HumanBone::Chest), "Tie", {0.04f, 0.22f, 0.02f}, {0, -0.03f, 0.145f * (0.8f + 0.2f * w)}, look.accent);
    } else if (!look.vest && look.accent.r + look.accent.g > 1.2f) {
        // A light accent is what asks for a chain: gold at 0.90 + 0.78 = 1.68 passes the test, a
        // dark one at 0.20 + 0.22 does not.
        box(bone(HumanBone::Chest), "Chain", {0.14f, 0.02f, 0.02f}, {0, 0.1f, 0.135f * (0.8f + 0.2f * w)}, look.accent);
    }

    // Head, face and hair.
    part(bone(HumanBone::Neck), "Neck_part", shared_shape('y', 0.05f, 0.12f), {0, 0.05f, 0}, Quat::identity(),
         look.skin);
    GameObject* head = bone(HumanBone::Head);
    ball(head, "Head_part", head_r, {0, 0.08f, 0.01f}, look.skin, {0.92f, 1.05f, 0.98f});
    const Color eye{0.05f, 0.05f, 0.06f, 1};
    part(head, "Face", face_mesh(look, head_r), {}, Quat::identity(), Color::white());
    // With a head radius of 0.105 the beard's front is at 0.11 and the mouth's at 0.116, so the
    // lips still show.
    if (look.beard) box(head, "Beard", {0.15f, 0.07f, 0.06f}, {0, 0.015f, head_r - 0.025f}, look.hair);
    // These two cover the crown, so the hair ball is left out under them; a curly one, 0.03 over
    // the head's radius, would poke through a beanie's 0.015. Caps and bandanas keep it, and the
    // long hair's back and the bun are added under any headwear.
    const bool hat = look.headwear == Headwear::Helmet || look.headwear == Headwear::Beanie;
    switch (look.hair_style) {
        case HairStyle::Short:
            if (!hat) ball(head, "Hair", head_r + 0.008f, {0, 0.115f, -0.012f}, look.hair, {0.95f, 0.75f, 1.0f});
            break;
        case HairStyle::Long:
            if (!hat) ball(head, "Hair", head_r + 0.01f, {0, 0.11f, -0.018f}, look.hair, {0.98f, 0.85f, 1.0f});
            box(head, "Hair_back", {0.2f, 0.26f, 0.06f}, {0, -0.02f, -0.08f}, look.hair);
            break;
        case HairStyle::Bun:
            if (!hat) ball(head, "Hair", head_r + 0.008f, {0, 0.115f, -0.015f}, look.hair, {0.95f, 0.78f, 1.0f});
            ball(head, "Bun", 0.05f, {0, 0.19f, -0.08f}, look.hair);
            break;
        case HairStyle::Curly:
            if (!hat) ball(head, "Hair", head_r + 0.03f, {0, 0.13f, -0.015f}, look.hair, {1.05f, 0.85f, 1.05f});
            break;
        case HairStyle::Bald: break;
    }
    switch (look.headwear) {
        case Headwear::PoliceCap:
            part(head, "Cap", shared_shape('y', head_r + 0.015f, 0.07f), {0, 0.17f, 0}, Quat::identity(),
                 look.headwear_colour);
            box(head, "Cap_band", {0.22f, 0.02f, 0.22f}, {0, 0.145f, 0}, look.accent, Quat::identity());
            box(head, "Visor", {0.16f, 0.015f, 0.08f}, {0, 0.14f, head_r + 0.01f}, eye, Quat::euler(-12, 0, 0));
            break;
        case Headwear::Cap:
            ball(head, "Cap", head_r + 0.012f, {0, 0.12f, -0.005f}, look.headwear_colour, {1.0f, 0.7f, 1.0f});
            box(head, "Visor", {0.15f, 0.015f, 0.09f}, {0, 0.13f, head_r + 0.02f}, look.headwear_colour,
                Quat::euler(-8, 0, 0));
            break;
        case Headwear::Helmet:
            ball(head, "Helmet", head_r + 0.03f, {0, 0.13f, -0.005f}, look.headwear_colour, {1.05f, 0.85f, 1.08f});
            box(head, "Helmet_strap", {0.2f, 0.015f, 0.015f}, {0, 0.02f, 0.0f}, darker(look.headwear_colour, 0.6f));
            break;
        case Headwear::Beanie:
            ball(head, "Beanie", head_r + 0.015f, {0, 0.13f, -0.01f}, look.headwear_colour, {1.0f, 0.85f, 1.02f});
            break;
        case Headwear::Bandana:
            part(head, "Bandana", shared_shape('y', head_r + 0.006f, 0.04f), {0, 0.14f, -0.005f}, Quat::identity(),
                 look.headwear_colour);
            break;
        case Headwear::None: break;
    }

    // Arms: sleeves to the elbow, or to the wrist with long sleeves.
    const Color forearm = look.long_sleeves ? look.top : look.skin;
    // Builds of 0.88 and 1.25 give 0.0488 and 0.0525, which shared_shape both rounds to 5
    // centimetres, so upper arms differ in mesh only by their length.
    const float arm_r = 0.05f * (0.8f + 0.2f * w);
    limb(sk, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, arm_r, look.top);
    limb(sk, HumanBone::RightUpperArm, HumanBone::RightLowerArm, arm_r, look.top);
    limb(sk, HumanBone::LeftLowerArm, HumanBone::LeftHand, arm_r * 0.85f, forearm);
    limb(sk, HumanBone::RightLowerArm, HumanBone::RightHand, arm_r * 0.85f, forearm);
    const Color hand = look.gloves ? Color{0.1f, 0.1f, 0.1f, 1} : look.skin;
    part(bone(HumanBone::LeftHand), "LeftHand_part", hand_mesh(hand), {}, Quat::identity(), Color::white());
    part(bone(HumanBone::RightHand), "RightHand_part", hand_mesh(hand), {}, Quat::identity(), Color::white());

    // Legs and shoes.
    const float leg_r = 0.07f * (0.8f + 0.2f * w);
    limb(sk, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, leg_r, look.bottom);
    limb(sk, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, leg_r, look.bottom);
    limb(sk, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, leg_r * 0.8f, look.bottom);
    limb(sk, HumanBone::RightLowerLeg, HumanBone::RightFoot, leg_r * 0.8f, look.bottom);
    box(bone(HumanBone::LeftFoot), "LeftShoe", {0.1f, 0.08f, 0.22f}, {0, -0.04f, 0.05f}, look.shoes);
    box(bone(HumanBone::RightFoot), "RightShoe", {0.1f, 0.08f, 0.22f}, {0, -0.04f, 0.05f}, look.shoes);

    FigureBones f;
    // Bare points and not drawn parts: the hand ones lie inside the palm, the foot ones ahead of
    // the ankle inside the shoe.
    f.left_hand = child(bone(HumanBone::LeftHand), "Left_hand", {0, -0.07f, 0});
    f.right_hand = child(bone(HumanBone::RightHand), "Right_hand", {0, -0.07f, 0});
    f.left_foot = child(bone(HumanBone::LeftFoot), "Left_foot", {0, -0.05f, 0.06f});
    f.right_foot = child(bone(HumanBone::RightFoot), "Right_foot", {0, -0.05f, 0.06f});
    return f;
}

GameObject* build_gun(GameObject* hand, const std::string& name, bool rifle) {
    GameObject* gun = child(hand, name, {0, -0.02f, 0.03f});
    // The quarter turn about X lays the gun's forward axis along the hand's -Y, the way the
    // fingers point, so the gun aims where the arm reaches.
    gun->transform().set_local_euler_angles({90, 0, 0});
    const Color metal{0.16f, 0.16f, 0.18f, 1};
    const float len = rifle ? 0.75f : 0.2f;
    // Starts 0.05 behind the gun's origin and ends at len - 0.05, which is 0.15 for the pistol and
    // 0.70 for the rifle; the muzzle point below sits at that end.
    box(gun, "Barrel", {0.045f, 0.065f, len}, {0, 0.03f, len * 0.5f - 0.05f}, metal);
    box(gun, "Grip", {0.04f, 0.11f, 0.05f}, {0, -0.04f, 0}, {0.25f, 0.2f, 0.15f, 1}, Quat::euler(-15, 0, 0));
    if (rifle) {
        box(gun, "Stock", {0.05f, 0.1f, 0.22f}, {0, 0, -0.18f}, {0.32f, 0.22f, 0.12f, 1});
        box(gun, "Magazine", {0.035f, 0.14f, 0.06f}, {0, -0.06f, 0.18f}, metal);
    }
    // gun_entry finds this child by its name when it fills in a gun's data, so the two strings
    // must stay equal.
    child(gun, "muzzle_effect_place", {0, 0.03f, len - 0.05f});
    gun->set_active(false);
    return gun;
}

}  // namespace content
