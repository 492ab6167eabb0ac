// The people's templates: one object tree per look with everything a city character carries
// (brain, health, ragdoll switch, navigation agent, rigid body with capsule, skeleton and
// figure, animator, audio source, guns in hand), and the money pickup they drop.
#include <string>
#include <vector>

#include "content/character_figure.h"
#include "content/characters.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/enemy_handler_script.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec3;

// What each kind is in the game: tag, brain kind, price, health and its guns.
struct KindTuning {
    const char* tag = "";
    AI_Types ai = AI_Types::Civilian_AI;
    int price = 0;                 // money dropped when killed
    int health = 0;
    float distance_to_shoot = 0;
    bool pistol = false, rifle = false;  // guns carried in hand
    // One reload count serves both guns of a kind that carries two, while clip size and damage are
    // set for each.
    int pistol_clip = 0, rifle_clip = 0, reloads = 0;
    int pistol_damage = 0, rifle_damage = 0;
    bool handler_marker = false;   // carries the empty EnemyHandlerScript
};

// Fields left out of an entry keep the zeros and false above, so the civilian and the driver, who
// carry no gun, name only tag, brain, price and health.
KindTuning tuning(CharacterKind kind) {
    switch (kind) {
        case CharacterKind::Civilian:
            return {.tag = tags::Enemy_Civilian, .ai = AI_Types::Civilian_AI, .price = 20, .health = 100};
        case CharacterKind::Police:
            return {.tag = tags::Enemy_Police, .ai = AI_Types::Police_AI, .price = 60, .health = 100,
                    .distance_to_shoot = 20, .pistol = true, .pistol_clip = 8, .reloads = 3, .pistol_damage = 2};
        case CharacterKind::Gangster:
            return {.tag = tags::Enemy_Gangster, .ai = AI_Types::Gangster_AI, .price = 80, .health = 100,
                    .distance_to_shoot = 18, .pistol = true, .pistol_clip = 6, .reloads = 2, .pistol_damage = 3,
                    .handler_marker = true};
        case CharacterKind::Thug:
            // A thug's gun always comes from the long list, whatever it drew.
            return {.tag = tags::Enemy, .ai = AI_Types::Thugs_AI, .price = 50, .health = 100,
                    .distance_to_shoot = 15, .pistol = true, .rifle = true, .pistol_clip = 6, .rifle_clip = 12,
                    .reloads = 2, .pistol_damage = 2, .rifle_damage = 3};
        case CharacterKind::Soldier:
            return {.tag = tags::Enemy_Army, .ai = AI_Types::Army_AI, .price = 120, .health = 100,
                    .distance_to_shoot = 30, .rifle = true, .rifle_clip = 30, .reloads = 4, .rifle_damage = 4};
        case CharacterKind::Driver:
            return {.tag = tags::Enemy_Civilian, .ai = AI_Types::Sit_in_car, .price = 20, .health = 100};
    }
    // A value outside the enum counts as a civilian; that case returns at once, so the call goes
    // just one level deep.
    return tuning(CharacterKind::Civilian);
}

GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    go->transform().set_local_position(local);
    return go;
}

// Picks one gun's half of the tuning. The thug's pistol gets 6 rounds and damage 2, his rifle 12
// and 3, and both get 2 reloads. The gun must come from build_gun, because its muzzle child is
// looked up by name and used directly.
ShootingAI gun_entry(GameObject* gun, bool rifle, const KindTuning& t, const CharacterEffects& fx) {
    const CharacterSounds& snd = character_sounds();
    ShootingAI g;
    g.Gun_object = gun;
    g.gun_bullets = rifle ? t.rifle_clip : t.pistol_clip;
    g.gun_damage = rifle ? t.rifle_damage : t.pistol_damage;
    g.small_gun = !rifle;
    g.big_gun = rifle;
    g.gun_shoot_sound = rifle ? snd.rifle : snd.pistol;
    g.gun_reload_sound = snd.reload;
    g.muzzle_effect_place = gun->transform().find("muzzle_effect_place")->game_object();
    g.max_reload = t.reloads;
    g.muzzleeffect = rifle ? fx.rifle_muzzle : fx.pistol_muzzle;
    return g;
}

}  // namespace

GameObject* build_money_template() {
    GameObject* money = GameObject::create_template("money_pay_off");
    money->set_tag(tags::Money);
    // The trigger is on the root and much wider than the notes: it reaches 0.6 to each side and up
    // to 0.9, so passing close by is enough to touch it.
    auto* trigger = money->add_component<engine::SphereCollider>();
    trigger->set_radius(0.6f);
    trigger->set_center({0, 0.3f, 0});
    trigger->set_trigger(true);
    // A small stack of green notes with a gold coin on top, lying on the pavement.
    GameObject* look = child(money, "Money_look", {0, 0.06f, 0});
    // Each note is 0.03 thick and sits 0.03 above the last, so they lie flush. The small shifts
    // and the turns of 0, 12 and 24 degrees make the pile look dropped.
    for (int i = 0; i < 3; ++i) {
        GameObject* note = child(look, "Note_" + std::to_string(i), {0.02f * float(i - 1), 0.03f * float(i), 0});
        note->transform().set_local_euler_angles({0, 12.0f * float(i), 0});
        note->transform().set_local_scale({0.32f, 0.03f, 0.16f});
        auto* mr = note->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_box();
        mr->material.color = {0.25f, 0.62f, 0.3f, 1};
    }
    GameObject* coin = child(look, "Coin", {0.05f, 0.1f, 0.02f});
    auto* cr = coin->add_component<engine::MeshRenderer>();
    cr->mesh = engine::meshes::cylinder(0.07f, 0.02f, 14);
    cr->material.color = {0.95f, 0.78f, 0.2f, 1};
    return money;
}

// The order of steps matters: the figure and the ragdoll limbs need the skeleton, and the guns
// need the hand point that the figure returns.
GameObject* build_character_template(CharacterKind kind, const CharacterLook& look, const std::string& name,
                                     GameObject* money, const CharacterEffects& effects) {
    const KindTuning t = tuning(kind);
    const CharacterSounds& snd = character_sounds();
    GameObject* go = GameObject::create_template(name);
    go->set_tag(t.tag);
    go->set_layer(layer_slots::Enemy);

    auto* rb = go->add_component<engine::Rigidbody>();
    rb->set_mass(70.0f * look.build);
    // Without this, contacts could tip the walking capsule over.
    rb->set_freeze_rotation(true);
    auto* capsule = go->add_component<engine::CapsuleCollider>();
    capsule->set_radius(0.26f * (0.85f + 0.15f * look.build));
    capsule->set_height(look.height);
    // Half the height up puts the capsule's bottom at the root's origin: a height of 1.78 gives a
    // centre of 0.89.
    capsule->set_center({0, look.height * 0.5f, 0});

    // Skeleton first: the hips are the first child, so the ragdoll's limbs hang under it.
    engine::HumanoidSkeleton* sk =
        engine::HumanoidSkeleton::build(*go, engine::HumanoidProportions::of_height(look.height));
    FigureBones limbs = build_figure(*sk, look);
    // The limbs get the same total mass as the root body, 87.5 for a build of 1.25. Only bodies
    // under the hips receive the ragdoll's drag, which leaves the root body's own drag alone.
    add_ragdoll_limbs(*sk, 70.0f * look.build, look.build);
    // The rule is about whole layers and not this person; each template just sets the same two
    // pairs again.
    ragdoll_layer_rules();
    auto* animator = go->add_component<engine::Animator>(character_controller());
    animator->set_apply_root_motion(true);

    auto* audio = go->add_component<engine::AudioSource>();
    audio->volume = 0.8f;

    auto* agent = go->add_component<engine::NavMeshAgent>();
    agent->speed = 0.5f;
    agent->radius = 0.35f;
    agent->height = look.height;
    agent->stopping_distance = 0.5f;
    // Ordinary walking may cross roads, while the mask for fleeing further down leaves Road out.
    agent->area_mask = engine::navigation::area_mask(
        {engine::NavArea::Sidewalk, engine::NavArea::Road, engine::NavArea::Ground, engine::NavArea::Grass});

    go->add_component<RagdollHelper>()->human_collide_car = snd.struck;
    auto* health = go->add_component<Generic_Health_System>();
    health->health = t.health;
    // Only the pointer to the template is kept here, so many people can share one; the amount is
    // the brain's price below.
    health->money_pay_off = money;
    if (t.handler_marker) go->add_component<EnemyHandlerScript>();

    auto* brain = go->add_component<EnemySubscribe>();
    brain->types_of_ai = t.ai;
    brain->how_much_it_can_pay = t.price;
    brain->distance_to_shoot = t.distance_to_shoot;
    brain->TP_character_ai = {.m_MovingTurnSpeed = 360, .m_StationaryTurnSpeed = 180, .m_JumpPower = 6,
                              .m_GravityMultiplier = 2, .m_RunCycleLegOffset = 0.2f, .m_MoveSpeedMultiplier = 1,
                              .m_AnimSpeedMultiplier = 1, .m_GroundCheckDistance = 0.3f};
    brain->fight_sound_1 = snd.shout1;
    brain->fight_sound_2 = snd.shout2;
    brain->fight_sound_3 = snd.shout3;
    brain->run_sound_1 = snd.scream1;
    brain->run_sound_2 = snd.scream2;
    brain->run_sound_3 = snd.scream3;
    brain->walksound_1 = snd.step1;
    brain->walksound_2 = snd.step2;
    brain->nearby_soundeffect = snd.near_miss;
    brain->blood_impact_sound = snd.hit;
    // Left and right share their clips. Kicks swing with the same sound as punches but land with
    // their own.
    brain->left_punch_idle_audio = brain->right_punch_idle_audio = snd.swing;
    brain->left_kick_idle_audio = brain->right_kick_idle_audio = snd.swing;
    brain->left_punch_hit_audio = brain->right_punch_hit_audio = snd.hit;
    brain->left_kick_hit_audio = brain->right_kick_hit_audio = snd.kick;
    brain->Left_hand = limbs.left_hand;
    brain->Right_hand = limbs.right_hand;
    brain->Left_foot = limbs.left_foot;
    brain->Right_foot = limbs.right_foot;
    // Runners flee over any open ground; the neighbour scan finds bodies on "Enemy"; shots hit
    // the hero, cars and walls.
    brain->GroundLayer = engine::navigation::area_mask(
        {engine::NavArea::Sidewalk, engine::NavArea::Ground, engine::NavArea::Grass});
    brain->Enemy_Layer = engine::layers::bit(layer_slots::Enemy);
    // Every layer except Enemy, the one each template's root is put on, so a shot passes the
    // shooter's own capsule and the other people's.
    brain->shoot_layer = engine::layers::kAll & ~engine::layers::bit(layer_slots::Enemy);

    GameObject* blood = child(go, "melee_blood", {0, 1.2f, 0.3f});
    auto* ps = blood->add_component<engine::ParticleSystem>();
    ps->apply_preset(engine::ParticlePreset::Blood);
    // The blood has to wait for a blow; otherwise it would burst out as soon as a person appears.
    ps->settings.play_on_awake = false;
    brain->melee_blood = ps;

    brain->blood_impact = effects.blood_impact;
    brain->car_blood_impact = effects.car_impact;
    // The pistol is added first, so a thug's list is pistol then rifle, while a soldier's holds
    // the rifle alone and a civilian's stays empty. Both guns hang hidden from the same hand
    // point. Their names double as animator bools, so renaming one means changing the controller
    // too.
    if (t.pistol)
        brain->ai_shooting.push_back(gun_entry(build_gun(limbs.right_hand, "AI_Pistol", false), false, t, effects));
    if (t.rifle)
        brain->ai_shooting.push_back(gun_entry(build_gun(limbs.right_hand, "AI_Rifle", true), true, t, effects));
    return go;
}

}  // namespace content
