// The people's animator controller and clips, written as key poses. The base layer carries
// locomotion with root motion (the brain's "Forward" of 0.5, 0.9 and 1.5 walk, chase and run
// away), hit reactions, knock-outs, death, sitting, getting up and bare-handed fighting; layer 1
// aims, fires and reloads the gun in hand, layer 2 holds it. Footsteps are clip events.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/car_animation.h"
#include "content/characters.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "game/characters/state_hooks.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

using engine::ClipBuilder;
using engine::ClipPtr;
using engine::Vec3;
using HB = engine::HumanBone;
using Pose = std::initializer_list<ClipBuilder::BoneEuler>;

// The standard tree's rest pose holds the arms out sideways; keys lower them by this much.
constexpr float kArmDown = 72.0f;

// A two-step cycle: legs swing by `swing` degrees, knees bend by `knee`, arms counter-swing by
// `arm` with elbows bent by `elbow`. Footsteps land where each foot strikes.
struct Gait {
    float seconds, swing, knee, arm, elbow, lean, speed, bounce;
};

ClipPtr gait(const std::string& name, const Gait& g, float turn_roll = 0) {
    ClipBuilder b(name, g.seconds);
    b.loop(true);
    const float h = g.seconds * 0.5f;
    for (float t : {0.0f, h, g.seconds}) {
        const float s = (t == h) ? -1.0f : 1.0f;
        b.pose(t, {{HB::LeftUpperLeg, {-g.swing * s, 0, 0}},
                   {HB::RightUpperLeg, {g.swing * s, 0, 0}},
                   {HB::LeftLowerLeg, {g.knee * (s > 0 ? 0.25f : 1.0f), 0, 0}},
                   {HB::RightLowerLeg, {g.knee * (s > 0 ? 1.0f : 0.25f), 0, 0}},
                   {HB::LeftUpperArm, {g.arm * s, 0, 6 + kArmDown}},
                   {HB::RightUpperArm, {-g.arm * s, 0, -6 - kArmDown}},
                   {HB::LeftLowerArm, {-g.elbow, 0, 0}},
                   {HB::RightLowerArm, {-g.elbow, 0, 0}},
                   {HB::Spine, {g.lean, 4 * s, turn_roll}},
                   {HB::Chest, {0, -5 * s, 0}},
                   {HB::Head, {-g.lean * 0.6f, 0, 0}}});
    }
    for (float q : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f})
        b.hips_key(q * h, {0, (static_cast<int>(q * 2) % 2 == 1) ? -g.bounce : 0.0f, 0});
    b.root_velocity({0, 0, g.speed});
    b.event(0.02f, "walksound");
    b.event(0.52f, "walksound2");
    return b.build();
}

ClipPtr idle(const std::string& name, float turn) {
    ClipBuilder b(name, 3.2f);
    b.loop(true);
    for (float t : {0.0f, 1.6f, 3.2f}) {
        const float breathe = t == 1.6f ? 2.0f : 0.0f;
        b.pose(t, {{HB::Spine, {breathe, turn, 0}},
                   {HB::Chest, {breathe, 0, 0}},
                   {HB::Head, {-breathe, turn * 0.5f, 0}},
                   {HB::LeftUpperArm, {0, 0, 8 + kArmDown + breathe}},
                   {HB::RightUpperArm, {0, 0, -8 - kArmDown - breathe}},
                   {HB::LeftLowerArm, {-8, 0, 0}},
                   {HB::RightLowerArm, {-8, 0, 0}}});
    }
    b.root_velocity({0, 0, 0}, turn * 1.5f);
    return b.build();
}

ClipPtr still(const std::string& name, float seconds, Pose pose, Vec3 hips = {}, bool loop = true) {
    ClipBuilder b(name, seconds);
    b.loop(loop);
    b.pose(0, pose).pose(seconds, pose);
    if (hips.sqr_magnitude() > 0) b.hips_key(0, hips).hips_key(seconds, hips);
    return b.build();
}

// Plays once: from standing to `peak` and back.
ClipPtr reaction(const std::string& name, float seconds, Pose peak) {
    ClipBuilder b(name, seconds);
    b.loop(false);
    b.pose(0, {{HB::Spine, {0, 0, 0}}, {HB::Head, {0, 0, 0}}});
    b.pose(seconds * 0.3f, peak);
    b.pose(seconds, {{HB::Spine, {0, 0, 0}}, {HB::Head, {0, 0, 0}}});
    return b.build();
}

// Falls to the ground over `fall` seconds and lies there until the clip ends. `back` lies face
// up, otherwise face down; `roll` turns the body as it goes down.
ClipPtr fall_down(const std::string& name, float fall, float seconds, bool back, float roll) {
    ClipBuilder b(name, seconds);
    b.loop(false);
    const float pitch = back ? -85.0f : 85.0f;
    b.pose(0, {{HB::Spine, {0, 0, 0}}, {HB::LeftUpperLeg, {0, 0, 0}}, {HB::RightUpperLeg, {0, 0, 0}}});
    b.pose(fall * 0.4f, {{HB::Spine, {pitch * 0.3f, 0, roll * 0.5f}},
                         {HB::LeftUpperLeg, {-30, 0, 0}},
                         {HB::LeftLowerLeg, {40, 0, 0}},
                         {HB::LeftUpperArm, {-60, 0, 30 + kArmDown * 0.3f}},
                         {HB::RightUpperArm, {-60, 0, -30 - kArmDown * 0.3f}}});
    const Pose lying{{HB::Spine, {pitch, 0, roll}},
                     {HB::Head, {back ? 10.0f : -20.0f, 20, 0}},
                     {HB::LeftUpperLeg, {back ? 5.0f : -5.0f, 0, 6}},
                     {HB::RightUpperLeg, {back ? -10.0f : 10.0f, 0, -8}},
                     {HB::LeftLowerLeg, {15, 0, 0}},
                     {HB::RightLowerLeg, {30, 0, 0}},
                     {HB::LeftUpperArm, {0, 0, 20}},
                     {HB::RightUpperArm, {-20, 0, -40}},
                     {HB::LeftLowerArm, {-20, 0, 0}}};
    b.pose(fall, lying).pose(seconds, lying);
    b.hips_key(0, {0, 0, 0}).hips_key(fall * 0.5f, {0, -0.4f, back ? -0.2f : 0.2f});
    b.hips_key(fall, {0, -0.82f, back ? -0.45f : 0.45f}).hips_key(seconds, {0, -0.82f, back ? -0.45f : 0.45f});
    return b.build();
}

// From lying (face up with `back`, else face down) to standing. The first key is the pose a
// fallen body mostly lies in, hips flat on the ground, so the ragdoll's limbs jump little when
// the animation takes them; the hips themselves blend in from where they lay.
ClipPtr get_up(const std::string& name, bool back) {
    ClipBuilder b(name, 1.8f);
    b.loop(false);
    const float flat = back ? -90.0f : 90.0f;
    const Pose lying{{HB::Hips, {flat, 0, 0}},
                     {HB::Spine, {0, 0, 0}},
                     {HB::Head, {back ? 10.0f : -15.0f, 0, 0}},
                     {HB::LeftUpperLeg, {0, 0, 4}},
                     {HB::RightUpperLeg, {0, 0, -4}},
                     {HB::LeftLowerLeg, {5, 0, 0}},
                     {HB::RightLowerLeg, {5, 0, 0}},
                     {HB::LeftUpperArm, {0, 0, kArmDown - 5}},
                     {HB::RightUpperArm, {0, 0, -kArmDown + 5}},
                     {HB::LeftLowerArm, {-5, 0, 0}},
                     {HB::RightLowerArm, {-5, 0, 0}}};
    b.pose(0, lying).pose(0.15f, lying);
    if (back) {
        // Sit up, pull the feet in, roll forward onto them.
        b.pose(0.6f, {{HB::Hips, {-25, 0, 0}}, {HB::Spine, {45, 0, 0}}, {HB::Head, {10, 0, 0}},
                      {HB::LeftUpperLeg, {-80, 0, 6}}, {HB::RightUpperLeg, {-60, 0, -6}},
                      {HB::LeftLowerLeg, {110, 0, 0}}, {HB::RightLowerLeg, {70, 0, 0}},
                      {HB::LeftUpperArm, {-10, 0, kArmDown * 0.6f}}, {HB::RightUpperArm, {-10, 0, -kArmDown * 0.6f}},
                      {HB::LeftLowerArm, {-20, 0, 0}}, {HB::RightLowerArm, {-20, 0, 0}}});
    } else {
        // Push up on the arms and come onto the knees.
        b.pose(0.6f, {{HB::Hips, {20, 0, 0}}, {HB::Spine, {40, 0, 0}}, {HB::Head, {-30, 0, 0}},
                      {HB::LeftUpperLeg, {-20, 0, 6}}, {HB::RightUpperLeg, {-10, 0, -6}},
                      {HB::LeftLowerLeg, {120, 0, 0}}, {HB::RightLowerLeg, {110, 0, 0}},
                      {HB::LeftUpperArm, {-70, 0, kArmDown * 0.3f}}, {HB::RightUpperArm, {-70, 0, -kArmDown * 0.3f}},
                      {HB::LeftLowerArm, {-10, 0, 0}}, {HB::RightLowerArm, {-10, 0, 0}}});
    }
    // Crouched on both feet, then up.
    b.pose(1.1f, {{HB::Hips, {0, 0, 0}}, {HB::Spine, {40, 0, 0}}, {HB::Head, {-10, 0, 0}},
                  {HB::LeftUpperLeg, {-100, 0, 4}}, {HB::RightUpperLeg, {-80, 0, -4}},
                  {HB::LeftLowerLeg, {110, 0, 0}}, {HB::RightLowerLeg, {100, 0, 0}},
                  {HB::LeftUpperArm, {-30, 0, kArmDown * 0.7f}}, {HB::RightUpperArm, {-30, 0, -kArmDown * 0.7f}},
                  {HB::LeftLowerArm, {-30, 0, 0}}, {HB::RightLowerArm, {-30, 0, 0}}});
    b.pose(1.8f, {{HB::Hips, {0, 0, 0}}, {HB::Spine, {0, 0, 0}}, {HB::Head, {0, 0, 0}},
                  {HB::LeftUpperLeg, {0, 0, 0}}, {HB::RightUpperLeg, {0, 0, 0}},
                  {HB::LeftLowerLeg, {0, 0, 0}}, {HB::RightLowerLeg, {0, 0, 0}},
                  {HB::LeftUpperArm, {0, 0, kArmDown}}, {HB::RightUpperArm, {0, 0, -kArmDown}},
                  {HB::LeftLowerArm, {-8, 0, 0}}, {HB::RightLowerArm, {-8, 0, 0}}});
    // Hips height above the feet's ground, as an offset from standing (about -0.85 lying).
    b.hips_key(0, {0, -0.84f, back ? -0.1f : 0.1f}).hips_key(0.15f, {0, -0.84f, back ? -0.1f : 0.1f});
    b.hips_key(0.6f, {0, back ? -0.78f : -0.5f, 0}).hips_key(1.1f, {0, -0.45f, 0}).hips_key(1.8f, {0, 0, 0});
    b.event(1.7f / 1.8f, "GetUp_Event");
    return b.build();
}

// Fists up, weight on the balls of the feet.
const Pose kGuard{{HB::LeftUpperArm, {-50, 30, 30 + kArmDown * 0.4f}},
                  {HB::RightUpperArm, {-50, -30, -30 - kArmDown * 0.4f}},
                  {HB::LeftLowerArm, {-110, 0, 0}},
                  {HB::RightLowerArm, {-110, 0, 0}},
                  {HB::Spine, {8, -15, 0}},
                  {HB::LeftUpperLeg, {-15, 0, 4}},
                  {HB::RightUpperLeg, {10, 0, -4}},
                  {HB::LeftLowerLeg, {20, 0, 0}},
                  {HB::RightLowerLeg, {15, 0, 0}}};

// An attack: guard, then for each blow a wind-up with its swing sound, the strike with its hit
// event, and back to guard.
struct Blow {
    float at;           // seconds into the clip when the blow lands
    Pose strike;
    const char* swing;  // swing-sound event, a little before the blow
    const char* hit;    // hit event when the blow lands
};
ClipPtr attack(const std::string& name, float seconds, std::initializer_list<Blow> blows) {
    ClipBuilder b(name, seconds);
    b.loop(false);
    b.pose(0, kGuard);
    for (const Blow& w : blows) {
        b.pose(w.at, w.strike).pose(std::min(seconds, w.at + 0.18f), kGuard);
        // Events sit at normalised times.
        b.event(std::max(0.0f, w.at - 0.12f) / seconds, w.swing);
        b.event(w.at / seconds, w.hit);
    }
    b.pose(seconds, kGuard);
    return b.build();
}

// A gun held up at the target; the firing version shoots every `seconds` (one loop).
ClipPtr aim_clip(const std::string& name, float seconds, Pose pose, bool fire) {
    ClipBuilder b(name, seconds);
    b.loop(true);
    b.pose(0, pose).pose(seconds, pose);
    if (fire) b.event(0.02f, "Shoot_Event");
    return b.build();
}

}  // namespace

engine::ControllerPtr character_controller() {
    static const engine::ControllerPtr c = [] {
        engine::ControllerBuilder b("People");
        for (const char* p : {anim::Melee_attack, anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3,
                              anim::Melee_Combo4, anim::Have_Bullets, anim::Reloading, anim::has_short_guns,
                              anim::has_big_guns, anim::Sit_Idle_In_Car, anim::hit_impact, anim::player_hit_impact,
                              anim::Death, anim::GetUpFromBack, anim::GetUpFromBelly, anim::out_car})
            b.add_bool(p);
        b.add_bool(anim::OnGround, true);
        b.add_int(anim::Health, 100);
        for (const char* p : {anim::Forward, anim::Turn, anim::Jump, anim::JumpLeg}) b.add_float(p);
        for (const std::string& g : character_gun_names()) b.add_bool(g);

        // ---- base layer
        auto& base = b.base_layer();
        const Gait walk{.seconds = 1.1f, .swing = 22, .knee = 28, .arm = 16, .elbow = 10, .lean = 2,
                        .speed = kCharacterWalkSpeed, .bounce = 0.02f};
        const Gait jog{.seconds = 0.72f, .swing = 36, .knee = 60, .arm = 30, .elbow = 70, .lean = 9,
                       .speed = kCharacterJogSpeed, .bounce = 0.04f};
        const Gait run{.seconds = 0.56f, .swing = 50, .knee = 90, .arm = 50, .elbow = 85, .lean = 16,
                       .speed = kCharacterRunSpeed, .bounce = 0.06f};
        base.state(anim::Grounded)
            .blend_2d(anim::Turn, anim::Forward,
                      {{{0, 0}, idle("people_idle", 0)},
                       {{-1.5f, 0}, idle("people_turn_left", -20)},
                       {{1.5f, 0}, idle("people_turn_right", 20)},
                       {{0, 0.5f}, gait("people_walk", walk)},
                       {{-1.5f, 0.5f}, gait("people_walk_left", walk, 6)},
                       {{1.5f, 0.5f}, gait("people_walk_right", walk, -6)},
                       {{0, 0.9f}, gait("people_jog", jog)},
                       {{0, 1.5f}, gait("people_run", run)}});
        base.state("Airborne")
            .clip(still("people_fall", 0.6f,
                        {{HB::LeftUpperLeg, {-20, 0, 0}}, {HB::LeftLowerLeg, {40, 0, 0}},
                         {HB::LeftUpperArm, {-30, 0, kArmDown - 30}}, {HB::RightUpperArm, {-30, 0, 30 - kArmDown}}}));
        base.transition(anim::Grounded, "Airborne").if_false(anim::OnGround).duration(0.1f);
        base.transition("Airborne", anim::Grounded).if_true(anim::OnGround).duration(0.1f);

        // Hit reactions: started by name by the hero's blows; each clears "hit_impact" as it ends.
        auto hit_end = std::make_shared<hit_reaction_end_behavior>();
        struct Reaction {
            const char* name;
            float seconds;
            Pose peak;
        };
        const Reaction reactions[] = {
            {anim::Hit_Front_Weak, 0.45f, {{HB::Spine, {-15, 0, 0}}, {HB::Head, {-20, 0, 0}}}},
            {anim::Hit_Front_Medium, 0.6f, {{HB::Spine, {-25, 0, 0}}, {HB::Head, {-25, 0, 0}}, {HB::LeftUpperLeg, {15, 0, 0}}}},
            {anim::Hit_Front_MidFront_Medium, 0.6f, {{HB::Spine, {30, 0, 0}}, {HB::Head, {15, 0, 0}}}},
            {anim::Hit_High_Front_Right_Medium, 0.6f, {{HB::Spine, {-20, -20, 10}}, {HB::Head, {-25, -30, 0}}}},
            {anim::Hit_Hight_Left_Weak, 0.45f, {{HB::Spine, {-5, 15, -8}}, {HB::Head, {0, 35, -10}}}},
            {anim::Hit_Hight_Right_Weak, 0.45f, {{HB::Spine, {-5, -15, 8}}, {HB::Head, {0, -35, 10}}}},
            {anim::Hit_HighUpper_Weak, 0.45f, {{HB::Spine, {-10, 0, 0}}, {HB::Head, {-40, 0, 0}}}},
            {anim::Hit_MidLeft_Weak, 0.45f, {{HB::Spine, {10, 0, -15}}, {HB::Head, {0, 0, -10}}}},
            {anim::Hit_MidLeft_Medium, 0.6f, {{HB::Spine, {20, 10, -25}}, {HB::Head, {0, 10, -15}}}},
            {anim::Hit_MidLeft_Stagger, 0.9f, {{HB::Spine, {25, 20, -30}}, {HB::RightUpperLeg, {-30, 0, 0}}}},
            {anim::Hit_Mid_Kick_Right_Weak, 0.5f, {{HB::Spine, {30, -10, 15}}, {HB::Head, {10, 0, 5}}}},
        };
        for (const Reaction& r : reactions) {
            base.state(r.name).clip(reaction(std::string("people_") + r.name, r.seconds, r.peak)).hook(hit_end);
            base.transition(r.name, anim::Grounded).exit_time(0.95f).duration(0.12f);
        }

        // Knock-outs and death: down on the ground; a knock-out gets up once it has lain there,
        // as long as the body still has health.
        struct Down {
            const char* name;
            float fall;
            bool back;
            float roll;
        };
        const Down downs[] = {{anim::Back_Force_KO, 0.6f, true, 10},
                              {anim::Down_Back_KO, 0.8f, true, -15},
                              {anim::Low_KO_Right, 0.7f, false, 25},
                              {anim::UpperKO_Flip, 0.9f, true, 40}};
        for (const Down& d : downs) {
            base.state(d.name).clip(fall_down(std::string("people_") + d.name, d.fall, 3.0f, d.back, d.roll));
            base.transition(d.name, anim::Grounded).greater(anim::Health, 0).exit_time(1.0f).duration(0.4f);
        }
        base.state(anim::Death).clip(fall_down("people_death", 0.9f, 2.0f, true, 5));
        base.any_state_transition(anim::Death).if_true(anim::Death).duration(0.15f);
        base.transition(anim::Death, anim::Grounded).if_false(anim::Death).duration(0.2f);

        base.state(anim::GetUpFromBack).clip(get_up("people_getup_back", true));
        base.state(anim::GetUpFromBelly).clip(get_up("people_getup_belly", false));
        // No cross-fade into the get-up: the hips blend from the ragdoll themselves.
        base.any_state_transition(anim::GetUpFromBack).if_true(anim::GetUpFromBack).duration(0);
        base.any_state_transition(anim::GetUpFromBelly).if_true(anim::GetUpFromBelly).duration(0);
        base.transition(anim::GetUpFromBack, anim::Grounded).exit_time(0.95f).duration(0.2f);
        base.transition(anim::GetUpFromBelly, anim::Grounded).exit_time(0.95f).duration(0.2f);

        // Seated at a steering wheel.
        base.state(anim::Sit_Idle_In_Car)
            .clip(still("people_sit_in_car", 2.0f,
                        {{HB::LeftUpperLeg, {-85, 0, 4}}, {HB::RightUpperLeg, {-85, 0, -4}},
                         {HB::LeftLowerLeg, {80, 0, 0}}, {HB::RightLowerLeg, {80, 0, 0}},
                         {HB::LeftUpperArm, {-55, 0, 10 + kArmDown * 0.5f}},
                         {HB::RightUpperArm, {-55, 0, -10 - kArmDown * 0.5f}},
                         {HB::LeftLowerArm, {-40, 0, 0}}, {HB::RightLowerArm, {-40, 0, 0}},
                         {HB::Spine, {-5, 0, 0}}},
                        {0, -0.42f, -0.1f}));
        base.any_state_transition(anim::Sit_Idle_In_Car).if_true(anim::Sit_Idle_In_Car).if_false(anim::out_car).duration(0.2f);
        base.transition(anim::Sit_Idle_In_Car, anim::Grounded).if_false(anim::Sit_Idle_In_Car).duration(0.3f);
        add_driver_car_states(base);

        // Bare hands: a guard while in reach, and the four combos the fight cycle picks.
        base.state("Melee_Guard").clip(still("people_guard", 1.0f, kGuard));
        base.transition(anim::Grounded, "Melee_Guard").if_true(anim::Melee_attack).duration(0.15f);
        base.transition("Melee_Guard", anim::Grounded).if_false(anim::Melee_attack).duration(0.2f);
        // Which blows each combo throws; the events are the fists' hit tests and swing sounds.
        const Pose jab_left{{HB::LeftUpperArm, {-90, 10, kArmDown * 0.2f}}, {HB::LeftLowerArm, {-5, 0, 0}},
                            {HB::Spine, {5, -20, 0}}};
        const Pose cross_right{{HB::RightUpperArm, {-90, -10, -kArmDown * 0.2f}}, {HB::RightLowerArm, {-5, 0, 0}},
                               {HB::Spine, {5, 25, 0}}};
        const Pose hook_left{{HB::LeftUpperArm, {-80, 50, kArmDown * 0.1f}}, {HB::LeftLowerArm, {-80, 0, 0}},
                             {HB::Spine, {5, -35, 0}}};
        const Pose kick_right{{HB::RightUpperLeg, {-85, 0, 0}}, {HB::RightLowerLeg, {5, 0, 0}}, {HB::Spine, {-15, 0, 0}}};
        const Pose kick_left{{HB::LeftUpperLeg, {-75, 0, 25}}, {HB::LeftLowerLeg, {10, 0, 0}}, {HB::Spine, {-10, 30, 0}}};
        const std::pair<const char*, ClipPtr> combos[] = {
            {anim::Melee_Combo1, attack("people_Melee_Combo1", 0.9f,
                                        {{0.25f, jab_left, "Left_Punch_Sound_Effect", "LeftPunchHitAnim"},
                                         {0.55f, cross_right, "Right_Punch_Sound_Effect", "RightPunchHitAnim"}})},
            {anim::Melee_Combo2, attack("people_Melee_Combo2", 0.8f,
                                        {{0.35f, hook_left, "Left_Punch_Sound_Effect", "LeftPunchHitRoundAnim"}})},
            {anim::Melee_Combo3, attack("people_Melee_Combo3", 0.9f,
                                        {{0.4f, kick_right, "Right_Kick_Sound_Effect", "RightKickMidHitAnim"}})},
            {anim::Melee_Combo4, attack("people_Melee_Combo4", 1.0f,
                                        {{0.2f, cross_right, "Right_Punch_Sound_Effect", "RightPunchHitAnim"},
                                         {0.6f, kick_left, "Left_Kick_Sound_Effect", "MidKickLeftHitAnim"}})},
        };
        for (const auto& [combo, clip] : combos) {
            base.state(combo).clip(clip);
            base.transition("Melee_Guard", combo).if_true(combo).duration(0.08f);
            base.transition(combo, "Melee_Guard").exit_time(1.0f).duration(0.1f);
        }
        base.default_state(anim::Grounded);

        // ---- layer 1: aiming and firing the gun in hand, and reloading it
        auto& aim = b.add_layer("UpperBody1", 1.0f, engine::AvatarMask::upper_body());
        aim.state("Empty");
        auto shooting = std::make_shared<Shooting_over_beahiour>();
        const Pose pistol_aim{{HB::RightUpperArm, {-88, 0, -kArmDown * 0.05f}}, {HB::RightLowerArm, {0, 0, 0}},
                              {HB::LeftUpperArm, {-80, -25, 10}}, {HB::LeftLowerArm, {-25, 0, 0}},
                              {HB::Spine, {0, 10, 0}}};
        const Pose rifle_aim{{HB::RightUpperArm, {-70, 30, -30}}, {HB::RightLowerArm, {-70, 0, 0}},
                             {HB::LeftUpperArm, {-85, -30, 15}}, {HB::LeftLowerArm, {-20, 0, 0}},
                             {HB::Spine, {0, 20, 0}}, {HB::Head, {5, -15, 0}}};
        // Each gun aims while its bool is on and fires while there are rounds: the pistol twice
        // a second, the rifle in a quicker burst.
        for (const std::string& g : character_gun_names()) {
            const bool rifle = g == "AI_Rifle";
            const Pose& p = rifle ? rifle_aim : pistol_aim;
            const std::string fire = g + "_Fire";
            aim.state(g).clip(aim_clip("people_aim_" + g, 0.5f, p, false)).hook(shooting);
            aim.state(fire).clip(aim_clip("people_fire_" + g, rifle ? 0.2f : 0.5f, p, true)).hook(shooting);
            aim.transition("Empty", g).if_true(g).duration(0.15f);
            aim.transition(g, "Empty").if_false(g).duration(0.2f);
            aim.transition(g, fire).if_true(anim::Have_Bullets).duration(0.05f);
            aim.transition(fire, g).if_false(anim::Have_Bullets).duration(0.05f);
            aim.transition(fire, "Empty").if_false(g).duration(0.2f);
        }
        ClipPtr reload = [] {
            ClipBuilder r("people_reload", 1.6f);
            r.loop(false);
            const Pose rest{{HB::Spine, {0, 0, 0}}, {HB::Head, {0, 0, 0}}};
            const Pose swap{{HB::LeftUpperArm, {-40, -40, 20}}, {HB::RightUpperArm, {-50, 20, -20}},
                            {HB::LeftLowerArm, {-90, 0, 0}}, {HB::RightLowerArm, {-80, 0, 0}}, {HB::Head, {20, 0, 0}}};
            r.pose(0, rest).pose(0.5f, swap).pose(1.1f, swap).pose(1.6f, rest);
            r.event(0.9f / 1.6f, "ReloadSound");
            return r.build();
        }();
        aim.state("Reload").clip(reload).hook(std::make_shared<reloading_Exit_Behaviour>());
        aim.any_state_transition("Reload").if_true(anim::Reloading).duration(0.1f);
        aim.transition("Reload", "Empty").if_false(anim::Reloading).exit_time(0.95f).duration(0.15f);

        // ---- layer 2: how a drawn gun is carried while moving
        auto& hold = b.add_layer("UpperBody2", 1.0f, engine::AvatarMask::upper_body());
        hold.state("Unarmed");
        hold.state("Hold_Short_Gun")
            .clip(still("people_hold_pistol", 1.0f, {{HB::RightUpperArm, {-20, 0, -kArmDown + 5}}, {HB::RightLowerArm, {-45, 0, 0}}}));
        hold.state("Hold_Big_Gun")
            .clip(still("people_hold_rifle", 1.0f, {{HB::RightUpperArm, {-30, 20, -kArmDown * 0.6f}}, {HB::RightLowerArm, {-80, 0, 0}},
                                                     {HB::LeftUpperArm, {-45, -35, kArmDown * 0.4f}}, {HB::LeftLowerArm, {-70, 0, 0}}}));
        hold.transition("Unarmed", "Hold_Short_Gun").if_true(anim::has_short_guns).duration(0.2f);
        hold.transition("Unarmed", "Hold_Big_Gun").if_true(anim::has_big_guns).duration(0.2f);
        hold.transition("Hold_Short_Gun", "Unarmed").if_false(anim::has_short_guns).duration(0.2f);
        hold.transition("Hold_Big_Gun", "Unarmed").if_false(anim::has_big_guns).duration(0.2f);
        return b.build();
    }();
    return c;
}

}  // namespace content
