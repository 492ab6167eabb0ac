// The hero: body, skeleton and figure, animators, flight visual and trails, sounds, navigation
// pieces, effect templates and the weapons under the right hand. The game components that
// drive all this are wired in hero_wiring.cpp.
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "content/characters.h"
#include "content/first_scene.h"
#include "content/hero_figure.h"
#include "content/outfits.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/audio/audio.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/characters/ragdoll_helper.h"
#include "game/effects/wait_and_off.h"
#include "game/foundation/vocabulary.h"

using engine::Color;
using engine::GameObject;
using engine::HumanBone;
using engine::Quat;
using engine::Vec3;

namespace content {

namespace {

constexpr float kHeroHeight = 1.8f;
constexpr float kCapsuleRadius = 0.3f;

GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    go->transform().set_local_position(local);
    return go;
}

Quat from_to(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    Vec3 axis = engine::cross(a, b);
    if (axis.sqr_magnitude() < 1e-10f) return engine::dot(a, b) > 0 ? Quat::identity() : Quat::angle_axis(180, {1, 0, 0});
    return Quat::angle_axis(engine::angle(a, b), axis);
}

engine::MeshRenderer* part(GameObject* bone, const std::string& name, engine::MeshPtr mesh, Vec3 local,
                           Quat rot, Color colour, const std::string& texture = "") {
    GameObject* go = child(bone, name, local);
    // On the hero's layer, so a camera can leave the figure out (the wall guard does when it
    // is pressed close under the hero).
    go->set_layer(layer_slots::Player);
    go->transform().set_local_rotation(rot);
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = colour;
    if (!texture.empty()) mr->material.set_main_texture(texture);
    return mr;
}

// Parts of the same shape share one mesh, so the renderer draws them together (one instanced
// call per shape; colours stay per part). Boxes are all the unit box, sized by their object's
// scale; round shapes are shared by their exact dimensions.
engine::MeshPtr round_shape(char kind, float radius, float height, int segments) {
    static std::map<std::tuple<char, float, float, int>, std::weak_ptr<engine::Mesh>> shared;
    std::weak_ptr<engine::Mesh>& slot = shared[{kind, radius, height, segments}];
    if (engine::MeshPtr m = slot.lock()) return m;
    engine::MeshPtr m = kind == 'c'   ? engine::meshes::capsule(radius, height, segments)
                        : kind == 'y' ? engine::meshes::cylinder(radius, height, segments)
                                      : engine::meshes::sphere(radius, segments);
    slot = m;
    return m;
}
engine::MeshPtr capsule_mesh(float radius, float height, int segments) { return round_shape('c', radius, height, segments); }
engine::MeshPtr cylinder_mesh(float radius, float height, int segments) { return round_shape('y', radius, height, segments); }
engine::MeshPtr sphere_mesh(float radius, int segments) { return round_shape('s', radius, 0, segments); }

engine::MeshRenderer* box_part(GameObject* bone, const std::string& name, Vec3 size, Vec3 local, Quat rot,
                               Color colour) {
    engine::MeshRenderer* mr = part(bone, name, engine::meshes::unit_box(), local, rot, colour);
    mr->transform().set_local_scale(size);
    return mr;
}

// Scaled unit shapes: a ball `size` across (per axis), a cylinder `size.y` long along Y.
engine::MeshRenderer* ball_part(GameObject* bone, const std::string& name, Vec3 size, Vec3 local, Color colour) {
    engine::MeshRenderer* mr = part(bone, name, engine::meshes::unit_sphere(), local, Quat::identity(), colour);
    mr->transform().set_local_scale(size);
    return mr;
}
engine::MeshRenderer* rod_part(GameObject* bone, const std::string& name, float diameter, float length, Vec3 local,
                               Quat rot, Color colour) {
    engine::MeshRenderer* mr = part(bone, name, engine::meshes::unit_cylinder(), local, rot, colour);
    mr->transform().set_local_scale({diameter, length * 0.5f, diameter});
    return mr;
}

// Eyes with pupils, brows, a nose, a mouth and ears on the head sphere (radius 0.12, its centre
// 0.08 above the head joint and 0.01 forward; the face looks along +Z).
void face(GameObject* head, Color skin, Color hair) {
    const Color white{0.95f, 0.95f, 0.93f, 1}, iris{0.22f, 0.32f, 0.45f, 1}, lips{0.62f, 0.3f, 0.3f, 1};
    const Color shade{skin.r * 0.88f, skin.g * 0.82f, skin.b * 0.8f, 1};
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "_left" : "_right";
        ball_part(head, "Eye" + s, {0.04f, 0.032f, 0.03f}, {side * 0.042f, 0.1f, 0.113f}, white);
        ball_part(head, "Pupil" + s, {0.018f, 0.018f, 0.012f}, {side * 0.042f, 0.1f, 0.127f}, iris);
        box_part(head, "Brow" + s, {0.046f, 0.011f, 0.016f}, {side * 0.044f, 0.128f, 0.115f},
                 Quat::euler(0, 0, side * -8.0f), hair);
        ball_part(head, "Ear" + s, {0.025f, 0.05f, 0.035f}, {side * 0.118f, 0.085f, 0.0f}, shade);
    }
    box_part(head, "Nose", {0.024f, 0.045f, 0.03f}, {0, 0.075f, 0.128f}, Quat::euler(-12, 0, 0), shade);
    box_part(head, "Mouth", {0.05f, 0.01f, 0.014f}, {0, 0.04f, 0.119f}, Quat::identity(), lips);
}

// A hand hanging along the bone's -Y: the palm faces the body (X), fingers curl forward a
// little and the thumb sits in front (+Z).
void hand(GameObject* bone, const std::string& side, Color skin, Color glove) {
    box_part(bone, side + "Palm", {0.035f, 0.085f, 0.075f}, {0, -0.055f, 0.005f}, Quat::identity(), glove);
    box_part(bone, side + "Fingers", {0.03f, 0.065f, 0.07f}, {0, -0.12f, 0.015f}, Quat::euler(-20, 0, 0), glove);
    box_part(bone, side + "Thumb", {0.024f, 0.055f, 0.024f}, {0, -0.07f, 0.05f}, Quat::euler(-35, 0, 0), glove);
    rod_part(bone, side + "Cuff", 0.085f, 0.03f, {0, -0.01f, 0}, Quat::identity(), skin);
}

// A capsule from a bone's joint to its child's joint (the limb between them).
engine::MeshRenderer* limb(engine::HumanoidSkeleton& sk, HumanBone from, HumanBone to, float radius,
                           Color colour, const std::string& texture = "") {
    engine::Transform* a = sk.bone(from);
    engine::Transform* b = sk.bone(to);
    if (!a || !b) return nullptr;
    const Vec3 d = b->local_position();
    const float len = d.magnitude();
    return part(a->game_object(), std::string(engine::human_bone_name(from)) + "_part",
                capsule_mesh(radius, len + radius * 1.2f, 12), d * 0.5f, from_to(Vec3::up(), d),
                colour, texture);
}

}  // namespace

// Keeps the sleeves and trousers in the colours of the outfit the torso wears: the wardrobe
// changes the torso's texture only, and a green shirt with red sleeves is not an outfit.
class Outfit_colours : public engine::Behaviour {
    NIMBUS_COMPONENT(Outfit_colours, engine::Behaviour)
public:
    engine::Ref<engine::MeshRenderer> outfit;  // the torso, wearing the outfit's texture
    std::vector<engine::Ref<engine::MeshRenderer>> sleeves, trousers;

    void late_update() override {
        const engine::MeshRenderer* torso = outfit.get();
        if (!torso || torso->material.main_texture_name() == worn_) return;
        worn_ = torso->material.main_texture_name();
        for (const Outfit& o : hero_outfits()) {
            if (o.texture != worn_) continue;
            for (auto& r : sleeves)
                if (engine::MeshRenderer* m = r.get()) m->material.color = o.shirt;
            for (auto& r : trousers)
                if (engine::MeshRenderer* m = r.get()) m->material.color = o.trousers;
        }
    }

private:
    std::string worn_;
};

NIMBUS_REGISTER(Outfit_colours) {
    t.field("outfit", &Outfit_colours::outfit)
        .field("sleeves", &Outfit_colours::sleeves)
        .field("trousers", &Outfit_colours::trousers);
}

// The hero's look on a humanoid skeleton: shaped parts on the bones, the torso wearing the
// outfit texture and the sleeves and trousers its colours. The market's preview figure is
// built by the same code.
engine::MeshRenderer* build_hero_figure(engine::HumanoidSkeleton& sk) {
    auto bone = [&](HumanBone b) { return sk.bone(b)->game_object(); };
    const Color skin{0.92f, 0.74f, 0.6f, 1};
    const Color suit{0.85f, 0.15f, 0.15f, 1};
    const Color legs{0.15f, 0.2f, 0.55f, 1};
    const Color boots{0.12f, 0.12f, 0.14f, 1};
    add_outfit_textures();
    const float torso_h = (sk.bone(HumanBone::Neck)->position() - sk.bone(HumanBone::Spine)->position()).magnitude();
    auto* torso = part(bone(HumanBone::Spine), "Body", capsule_mesh(0.17f, torso_h + 0.22f, 16),
                       {0, torso_h * 0.5f, 0}, Quat::identity(), Color::white(), hero_outfits().front().texture);
    auto* colours = torso->game_object()->add_component<Outfit_colours>();
    colours->outfit = torso;
    colours->trousers.emplace_back(box_part(bone(HumanBone::Hips), "Pelvis", {0.32f, 0.16f, 0.2f}, {0, -0.02f, 0},
                                            Quat::identity(), legs));
    part(bone(HumanBone::Head), "Head_part", sphere_mesh(0.12f, 16), {0, 0.08f, 0.01f},
         Quat::identity(), skin);
    const Color hair{0.2f, 0.13f, 0.08f, 1};
    part(bone(HumanBone::Head), "Hair", sphere_mesh(0.125f, 12), {0, 0.12f, -0.015f},
         Quat::identity(), hair);
    face(bone(HumanBone::Head), skin, hair);
    part(bone(HumanBone::Neck), "Neck_part", cylinder_mesh(0.05f, 0.12f, 10), {0, 0.05f, 0},
         Quat::identity(), skin);
    // A cape from the shoulders: the hero's silhouette from behind.
    box_part(bone(HumanBone::Chest), "Cape", {0.42f, 0.75f, 0.02f}, {0, -0.12f, -0.15f},
         Quat::euler(8, 0, 0), {0.75f, 0.08f, 0.1f, 1});
    colours->sleeves.emplace_back(limb(sk, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, 0.055f, suit));
    colours->sleeves.emplace_back(limb(sk, HumanBone::RightUpperArm, HumanBone::RightLowerArm, 0.055f, suit));
    colours->sleeves.emplace_back(limb(sk, HumanBone::LeftLowerArm, HumanBone::LeftHand, 0.045f, suit));
    colours->sleeves.emplace_back(limb(sk, HumanBone::RightLowerArm, HumanBone::RightHand, 0.045f, suit));
    const Color glove{0.9f, 0.75f, 0.2f, 1};
    hand(bone(HumanBone::LeftHand), "Left", skin, glove);
    hand(bone(HumanBone::RightHand), "Right", skin, glove);
    colours->trousers.emplace_back(limb(sk, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, 0.075f, legs));
    colours->trousers.emplace_back(limb(sk, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, 0.075f, legs));
    limb(sk, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, 0.06f, boots);
    limb(sk, HumanBone::RightLowerLeg, HumanBone::RightFoot, 0.06f, boots);
    box_part(bone(HumanBone::LeftFoot), "LeftBoot", {0.1f, 0.08f, 0.22f}, {0, -0.04f, 0.05f},
         Quat::identity(), boots);
    box_part(bone(HumanBone::RightFoot), "RightBoot", {0.1f, 0.08f, 0.22f}, {0, -0.04f, 0.05f},
         Quat::identity(), boots);
    return torso;
}

const std::vector<WeaponStats>& hero_weapons() {
    // price, bullets, clip, damage, range; upgrade steps; caps; costs; spine offsets; owned.
    static const std::vector<WeaponStats> w{
        {"Pistol", false, 0, 60, 12, 20, 60, 24, 5, 2, 10, 60, 24, 120, 200, 400, 400, 350, 0, 10, 0, true},
        {"Rifle", true, 15000, 120, 30, 35, 90, 60, 5, 5, 10, 90, 60, 160, 400, 800, 700, 600, 0, 40, 0, false},
        {"Heavy_Rifle", true, 40000, 60, 8, 90, 140, 16, 10, 2, 10, 200, 20, 220, 900, 1500, 1200, 1000, 0, 45, 0, false},
    };
    return w;
}

HeroObjects build_hero(Vec3 position, float yaw_degrees) {
    const HeroSounds& snd = hero_sounds();
    HeroObjects h;
    GameObject* hero = GameObject::create("Player");
    h.root = hero;
    hero->set_tag(tags::Player);
    hero->set_layer(layer_slots::Player);
    hero->transform().set_position(position);
    hero->transform().set_euler_angles({0, yaw_degrees, 0});

    auto* rb = hero->add_component<engine::Rigidbody>();
    rb->set_mass(70);
    rb->set_freeze_rotation(true);
    auto* capsule = hero->add_component<engine::CapsuleCollider>();
    capsule->set_radius(kCapsuleRadius);
    capsule->set_height(kHeroHeight);
    capsule->set_center({0, kHeroHeight * 0.5f, 0});

    // Skeleton: the hips are the hero's first child (ragdoll limbs hang under it).
    engine::HumanoidSkeleton* sk =
        engine::HumanoidSkeleton::build(*hero, engine::HumanoidProportions::of_height(kHeroHeight));
    h.model = sk->bone(HumanBone::Hips)->game_object();
    // The hero falls like the people do: ragdoll limbs on the bones and the switch.
    add_ragdoll_limbs(*sk, 70.0f, 1.0f);
    ragdoll_layer_rules();
    hero->add_component<RagdollHelper>();
    auto* animator = hero->add_component<engine::Animator>(hero_controller());
    animator->set_apply_root_motion(true);

    auto bone = [&](HumanBone b) { return sk->bone(b)->game_object(); };
    h.spine = bone(HumanBone::Spine);
    h.left_hand = child(bone(HumanBone::LeftHand), "Left_hand", {0, -0.08f, 0});
    h.right_hand = child(bone(HumanBone::RightHand), "Right_hand", {0, -0.08f, 0});
    h.left_foot = child(bone(HumanBone::LeftFoot), "Left_foot", {0, -0.05f, 0.06f});
    h.right_foot = child(bone(HumanBone::RightFoot), "Right_foot", {0, -0.05f, 0.06f});
    h.eye1 = child(bone(HumanBone::Head), "eye1_pos", {-0.035f, 0.09f, 0.1f});
    h.eye2 = child(bone(HumanBone::Head), "eye2_pos", {0.035f, 0.09f, 0.1f});

    h.body_part = build_hero_figure(*sk)->game_object();

    // Flight visual: a pack on the back with its own animator; hidden until the hero flies.
    // The pack: a housing with a glowing status strip, two thruster barrels with dark nozzle
    // rings below, and straps over the shoulders.
    h.jet_pack = child(bone(HumanBone::Chest), "jet_pack", {0, 0, -0.2f});
    const Color metal{0.34f, 0.36f, 0.41f, 1}, steel{0.62f, 0.64f, 0.7f, 1}, dark{0.1f, 0.1f, 0.12f, 1};
    box_part(h.jet_pack, "Pack", {0.24f, 0.3f, 0.09f}, {0, 0.02f, 0.01f}, Quat::identity(), metal);
    engine::MeshRenderer* strip = box_part(h.jet_pack, "Pack_light", {0.14f, 0.02f, 0.01f}, {0, 0.1f, -0.04f},
                                           Quat::identity(), {0.35f, 0.9f, 1.0f, 1});
    strip->material.unlit = true;
    for (float x : {-0.1f, 0.1f}) {
        rod_part(h.jet_pack, x < 0 ? "Thruster_left" : "Thruster_right", 0.1f, 0.34f, {x, -0.01f, -0.05f},
                 Quat::identity(), steel);
        rod_part(h.jet_pack, x < 0 ? "Nozzle_ring_left" : "Nozzle_ring_right", 0.12f, 0.05f, {x, -0.2f, -0.05f},
                 Quat::identity(), dark);
        box_part(h.jet_pack, x < 0 ? "Strap_left" : "Strap_right", {0.04f, 0.02f, 0.22f}, {x * 0.9f, 0.17f, 0.12f},
                 Quat::identity(), dark);
    }
    for (float x : {-0.1f, 0.1f}) {
        GameObject* nozzle = child(h.jet_pack, x < 0 ? "Nozzle_left" : "Nozzle_right", {x, -0.24f, -0.05f});
        auto* flame = nozzle->add_component<engine::ParticleSystem>();
        flame->apply_preset(engine::ParticlePreset::Fire);
        // Short jets that stay on the pack: a fire preset in world space smears across the
        // street at flight speed.
        flame->settings.world_space = false;
        flame->settings.size_start = 0.12f;
        flame->settings.size_end = 0.02f;
        flame->settings.lifetime_min = 0.1f;
        flame->settings.lifetime_max = 0.2f;
        nozzle->transform().set_local_euler_angles({180, 0, 0});
    }
    h.jet_pack->add_component<engine::Animator>(flight_visual_controller());
    h.jet_pack->set_active(false);

    // Trails on hands and feet while flying or flash running.
    const char* trail_names[] = {"fly_particle_lefthand", "fly_particle_righthand", "fly_particle_leftfoot",
                                 "fly_particle_rightfoot"};
    int trail_index = 0;
    for (GameObject* node : {h.left_hand, h.right_hand, h.left_foot, h.right_foot}) {
        GameObject* trail = child(node, trail_names[trail_index++]);
        auto* ps = trail->add_component<engine::ParticleSystem>();
        ps->apply_preset(engine::ParticlePreset::Trail);
        ps->settings.color_start = {0.55f, 0.8f, 1, 0.9f};
        ps->settings.color_end = {0.3f, 0.5f, 1, 0};
        trail->set_active(false);
        h.trails.push_back(trail);
    }

    // Sound players.
    auto source = [&](const std::string& name, engine::AudioClip* clip, bool loop, bool enabled) {
        GameObject* go = child(hero, name, {0, 1.0f, 0});
        auto* s = go->add_component<engine::AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->play_on_awake = loop;
        s->set_enabled(enabled);
        return go;
    };
    h.fly_audio = source("fly_audio", snd.fly_loop, true, false);
    h.flash_run_audio = source("flash_run_sound", snd.flash_run_loop, true, false);
    h.laser_audio = source("laser_audio", snd.laser_loop, true, false);
    h.audio1 = source("audio_source", nullptr, false, true);
    h.audio2 = source("audio_source2", nullptr, false, true);
    h.door_audio = source("car_door_audio_source", nullptr, false, true);

    // Eye laser: two beams from the eyes, shown while it fires.
    h.lazer_object = child(bone(HumanBone::Head), "lazer_object");
    for (int i = 0; i < 2; ++i) {
        GameObject* beam = child(h.lazer_object, i == 0 ? "render_laser_eye1" : "render_laser_eye2");
        auto* lr = beam->add_component<engine::LineRenderer>();
        lr->set_position_count(2);
        lr->start_width = 0.04f;
        lr->end_width = 0.02f;
        lr->start_color = {1, 0.2f, 0.1f, 1};
        lr->end_color = {1, 0.5f, 0.2f, 0.6f};
        (i == 0 ? h.laser_beam1 : h.laser_beam2) = beam;
    }
    h.lazer_object->set_active(false);

    // Navigation: the agent walks the hero to a car door (off until then); the obstacle keeps
    // people from walking through the hero.
    auto* agent = hero->add_component<engine::NavMeshAgent>();
    agent->speed = 3.0f;
    agent->stopping_distance = 0.3f;
    agent->radius = kCapsuleRadius;
    agent->height = kHeroHeight;
    agent->set_enabled(false);
    auto* obstacle = hero->add_component<engine::NavMeshObstacle>();
    obstacle->shape = engine::NavMeshObstacle::Shape::Cylinder;
    obstacle->radius = kCapsuleRadius + 0.1f;
    obstacle->height = kHeroHeight;
    obstacle->center = {0, kHeroHeight * 0.5f, 0};

    // Near-miss detector around the hero.
    h.near_bullet_sound = child(hero, "near_bullet_sound", {0, 1, 0});
    h.near_bullet_sound->set_tag(tags::near_player);
    h.near_bullet_sound->set_layer(layer_slots::Player);
    auto* near = h.near_bullet_sound->add_component<engine::SphereCollider>();
    near->set_radius(2.5f);
    near->set_trigger(true);

    // Effects: the melee blood burst, and the templates the controller pools at start-up.
    h.melee_blood = child(hero, "melee_blood", {0, 1.2f, 0.4f});
    {
        auto* ps = h.melee_blood->add_component<engine::ParticleSystem>();
        ps->apply_preset(engine::ParticlePreset::Blood);
        ps->settings.play_on_awake = false;
    }
    h.blood_impact_template = GameObject::create_template("blood_impact");
    h.blood_impact_template->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::Blood);
    h.blood_impact_template->add_component<wait_and_off>()->off_val = 1.0f;  // back to its pool
    h.blood_impact_template->set_active(false);
    h.muzzle_flash_template = GameObject::create_template("Muzzle_Flashes1");
    h.muzzle_flash_template->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::MuzzleFlash);
    h.muzzle_flash_template->add_component<wait_and_off>()->off_val = 0.1f;
    h.muzzle_flash_template->set_active(false);
    h.car_collide_particle = GameObject::create_template("car_collide_particle");
    h.car_collide_particle->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::Sparks);
    h.blood_pool_parent = GameObject::create("parent_object_in_which_blood_impact_spawned");
    h.muzzle_pool_parent = GameObject::create("parent_defined_for_taking_muzzle_flashes");

    // Weapons in the right hand, pointing forward; hidden until selected.
    for (const WeaponStats& w : hero_weapons()) {
        GameObject* gun = child(h.right_hand, w.name, {0, -0.02f, 0.04f});
        gun->transform().set_local_euler_angles({90, 0, 0});
        const Color metal{0.18f, 0.18f, 0.2f, 1};
        const float len = w.rifle ? (w.name == "Heavy_Rifle" ? 1.0f : 0.8f) : 0.22f;
        box_part(gun, "Barrel", {0.05f, 0.07f, len}, {0, 0.03f, len * 0.5f - 0.05f},
             Quat::identity(), metal);
        box_part(gun, "Grip", {0.04f, 0.12f, 0.05f}, {0, -0.04f, 0}, Quat::euler(-15, 0, 0),
             {0.3f, 0.22f, 0.15f, 1});
        if (w.rifle)
            box_part(gun, "Stock", {0.05f, 0.1f, 0.25f}, {0, 0.0f, -0.2f}, Quat::identity(),
                 {0.35f, 0.25f, 0.15f, 1});
        GameObject* muzzle = child(gun, "muzzleEffectPlace", {0, 0.03f, len - 0.05f});
        GameObject* effect = child(muzzle, "muzzle_Effect");
        effect->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::MuzzleFlash);
        effect->set_active(false);
        gun->set_active(false);
        h.guns.push_back(gun);
        h.muzzles.push_back(muzzle);
    }
    return h;
}

}  // namespace content
