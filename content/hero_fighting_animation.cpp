// The hero's fighting states: the three melee combos with their swing and hit events at the
// moment of impact, and the firing and reload states of the pistol and the rifles with their
// shot and reload events. Added to the hero's base layer by hero_controller().
#include <string>
#include <vector>

#include "content/first_scene.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "game/characters/state_hooks.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

using engine::ClipBuilder;
using HB = engine::HumanBone;

// One strike of a combo: the limb that lands it, its swing event and its hit event.
struct Strike {
    HB upper;               // the striking arm or leg
    float reach;            // degrees the limb swings out
    const char* swing;      // swing-start event, just before the impact
    const char* hit;        // hit event at the impact
};

constexpr float kSwingLead = 0.06f;  // normalised time between swing start and impact
// The skeleton's rest pose holds the arms out sideways; every arm key lowers them by this much
// (left arm about +Z, right arm about -Z), as the locomotion clips do.
constexpr float kArmDown = 72.0f;

// The lowering of `bone` when it is an arm.
float arm_down(HB bone) {
    if (bone == HB::LeftUpperArm) return kArmDown;
    if (bone == HB::RightUpperArm) return -kArmDown;
    return 0;
}

// A looping combo: the strikes spread evenly, each limb out at its impact and back between.
engine::ClipPtr combo(const std::string& name, float seconds, const std::vector<Strike>& strikes) {
    ClipBuilder b(name, seconds);
    b.loop(true);
    const engine::ClipBuilder::BoneEuler guard_l{HB::LeftUpperArm, {-40, 0, kArmDown - 20}};
    const engine::ClipBuilder::BoneEuler guard_r{HB::RightUpperArm, {-40, 0, 20 - kArmDown}};
    b.pose(0, {{HB::Spine, {5, 0, 0}}, guard_l, guard_r});
    const float step = 1.0f / static_cast<float>(strikes.size());
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        const Strike& s = strikes[i];
        const float t = step * (static_cast<float>(i) + 0.6f);
        const float twist = (i % 2 == 0) ? 25.0f : -25.0f;
        const float down = arm_down(s.upper);
        const bool arm = down != 0;
        // Between blows the arms keep their guard; a kick leaves them there.
        const engine::ClipBuilder::BoneEuler rest =
            arm ? (down > 0 ? guard_l : guard_r) : engine::ClipBuilder::BoneEuler{s.upper, {0, 0, 0}};
        const engine::ClipBuilder::BoneEuler out{s.upper, {-s.reach, 0, arm ? down * 0.15f : 0}};
        b.pose((t - step * 0.5f) * seconds, {rest, {HB::Spine, {5, 0, 0}}});
        b.pose(t * seconds, {out, {HB::Spine, {10, twist, 0}}});
        b.pose((t + step * 0.35f) * seconds, {rest, {HB::Spine, {5, 0, 0}}});
        b.event(t - kSwingLead, s.swing);
        b.event(t, s.hit);
    }
    return b.build();
}

constexpr const char* kPunchL = "Left_Punch_Sound_Effect";
constexpr const char* kPunchR = "Right_Punch_Sound_Effect";
constexpr const char* kKickL = "Left_Kick_Sound_Effect";
constexpr const char* kKickR = "Right_Kick_Sound_Effect";

// A looping firing pose with one shot event per cycle.
engine::ClipPtr firing(const std::string& name, float seconds, float arms) {
    ClipBuilder b(name, seconds);
    b.loop(true);
    const float l = 10 + kArmDown, r = -10 - kArmDown;
    b.pose(0, {{HB::RightUpperArm, {arms, 0, r}}, {HB::LeftUpperArm, {arms, 0, l}}, {HB::Chest, {0, 0, 0}}});
    b.pose(seconds * 0.3f, {{HB::RightUpperArm, {arms - 6, 0, r}}, {HB::LeftUpperArm, {arms - 6, 0, l}},
                            {HB::Chest, {-3, 0, 0}}});
    b.pose(seconds, {{HB::RightUpperArm, {arms, 0, r}}, {HB::LeftUpperArm, {arms, 0, l}}, {HB::Chest, {0, 0, 0}}});
    b.event(0.1f, "Shoot_Event");
    return b.build();
}

engine::ClipPtr reload(const std::string& name, float seconds) {
    ClipBuilder b(name, seconds);
    b.loop(false);
    b.pose(0, {{HB::LeftUpperArm, {-60, 0, kArmDown}}, {HB::RightUpperArm, {-60, 0, -kArmDown}}, {HB::Head, {0, 0, 0}}});
    b.pose(seconds * 0.5f, {{HB::LeftUpperArm, {-20, 0, kArmDown - 30}}, {HB::RightUpperArm, {-50, 0, -kArmDown}},
                            {HB::Head, {15, 0, 0}}});
    b.pose(seconds, {{HB::LeftUpperArm, {-60, 0, kArmDown}}, {HB::RightUpperArm, {-60, 0, -kArmDown}}, {HB::Head, {0, 0, 0}}});
    b.event(0.2f, "ReloadSound");
    b.event(0.7f, "reload_sound");
    return b.build();
}

}  // namespace

void add_hero_fighting_states(engine::LayerBuilder& base) {
    // Combos 2 to 4 while the action stick is held unarmed (combo 1 is the eye laser).
    struct Combo {
        const char* name;
        float seconds;
        std::vector<Strike> strikes;
    };
    const std::vector<Combo> combos = {
        {anim::Melee_Combo2, 2.4f,
         {{HB::LeftUpperArm, 80, kPunchL, "LeftPunchHitAnim"},
          {HB::RightUpperArm, 80, kPunchR, "RightPunchHitAnim"},
          {HB::LeftUpperLeg, 80, kKickL, "LeftKickMidHitAnim"},
          {HB::LeftUpperLeg, 95, kKickL, "Mid_kickRound_left"}}},
        {anim::Melee_Combo3, 2.4f,
         {{HB::LeftUpperArm, 85, kPunchL, "LeftPunchHitRoundAnim"},
          {HB::RightUpperArm, 95, kPunchR, "Right_Punch_Overhand"},
          {HB::RightUpperArm, 100, kPunchR, "Superpunch_Right"},
          {HB::RightUpperLeg, 110, kKickR, "Hit_Right_Kick_Uppercut"}}},
        {anim::Melee_Combo4, 3.2f,
         {{HB::LeftUpperArm, 80, kPunchL, "Hit_Rabbit_Punch_Left"},
          {HB::RightUpperArm, 80, kPunchR, "Hit_Rabbit_Punch_Right"},
          {HB::LeftUpperLeg, 80, kKickL, "LeftKickMidComboHitAnim"},
          {HB::RightUpperLeg, 110, kKickR, "RightKickUpperHitAnim"},
          {HB::RightUpperLeg, 85, kKickR, "RightKickMidHitAnim"},
          {HB::RightUpperLeg, 60, kKickR, "RightKickDownHitAnim"},
          {HB::RightUpperLeg, 50, kKickR, "RightKickLowRoundHitAnim"}}},
    };
    for (const Combo& c : combos) {
        base.state(c.name).clip(combo(std::string("hero_") + c.name, c.seconds, c.strikes));
        base.transition(anim::Grounded, c.name).if_true(anim::Melee_attack).if_true(c.name).duration(0.1f);
        base.transition(c.name, anim::Grounded).if_false(anim::Melee_attack).duration(0.15f);
        base.transition(c.name, anim::Grounded).if_false(c.name).duration(0.15f);
    }

    // Firing while the weapon's bool is held with bullets in the clip; reloading when asked.
    base.state("Pistol_Fire").clip(firing("hero_pistol_fire", 0.3f, -75));
    base.state("Rifle_Fire").clip(firing("hero_rifle_fire", 0.15f, -65));
    base.state(anim::Reloading).clip(reload("hero_reload", 1.4f)).hook(std::make_shared<reloading_Exit_Behaviour>());
    for (const WeaponStats& w : hero_weapons()) {
        const char* fire = w.rifle ? "Rifle_Fire" : "Pistol_Fire";
        for (const char* from : {anim::Grounded, anim::GroundedWithShortGuns, anim::GroundedWithBigGuns})
            base.transition(from, fire).if_true(w.name).if_true(anim::Have_Bullets).duration(0.05f);
    }
    for (const char* fire : {"Pistol_Fire", "Rifle_Fire"}) {
        base.transition(fire, anim::Grounded).if_false(anim::Have_Bullets).duration(0.05f);
        base.transition(fire, anim::Grounded).if_false(anim::has_gun).duration(0.1f);
    }
    for (const char* from : {anim::Grounded, anim::GroundedWithShortGuns, anim::GroundedWithBigGuns})
        base.transition(from, anim::Reloading).if_true(anim::Reloading).duration(0.1f);
    base.transition(anim::Reloading, anim::Grounded).exit_time(0.98f).duration(0.1f);

    // Equipping a picked-up weapon: the hand reaches back, and the clip's end shows the gun.
    for (const char* equip : {anim::Equip_Pistols, anim::Equip_Rifles}) {
        ClipBuilder b(std::string("hero_") + equip, 0.5f);
        b.loop(false);
        const engine::ClipBuilder::BoneEuler left{HB::LeftUpperArm, {0, 0, kArmDown}};
        b.pose(0, {{HB::RightUpperArm, {0, 0, -kArmDown}}, left});
        b.pose(0.25f, {{HB::RightUpperArm, {40, 0, -kArmDown + 20}}, left});
        b.pose(0.5f, {{HB::RightUpperArm, {-60, 0, -kArmDown}}, left});
        b.event(0.9f, equip);
        base.state(equip).clip(b.build());
        base.transition(anim::Grounded, equip).if_true(equip).if_false(anim::has_gun).duration(0.05f);
        base.transition(equip, anim::Grounded).exit_time(0.98f).duration(0.1f);
    }
}

}  // namespace content
