// The hero's animator controller and clips, written as key poses. Locomotion clips carry root
// motion: the character turns the animator's displacement into the body's velocity, so these
// speeds are the hero's walking, running and sprinting speeds.
#include <string>
#include <vector>

#include "content/car_animation.h"
#include "content/first_scene.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

using engine::ClipBuilder;
using engine::ClipPtr;
using HB = engine::HumanBone;

// Metres per second at each point of the "Forward" blend.
constexpr float kWalkSpeed = 1.6f;
// The "Forward" axis is not a speed. Walk sits at 0.5, run at 1 and sprint at 2, so full weight on
// those points gives 1.6, 4.0 and 6.5 m/s. Changing a speed here changes how fast the body moves,
// not where the clip sits on the axis.
constexpr float kRunSpeed = 4.0f;
constexpr float kSprintSpeed = 6.5f;
// The standard tree's rest pose holds the arms out sideways; every key lowers them by this
// much (left arm about +Z, right arm about -Z) before swinging them.
constexpr float kArmDown = 72.0f;

// A two-step cycle: legs swing by `swing` degrees, knees bend by `knee`, arms counter-swing.
// Footstep events land where each foot strikes.
ClipPtr gait(const std::string& name, float seconds, float swing, float knee, float arm, float lean,
             float speed, const char* step1, const char* step2, float turn_roll = 0) {
    // The cycle is three keys: one stride, its mirror image at half time, and the first stride
    // again so the loop closes without a jump.
    ClipBuilder b(name, seconds);
    b.loop(true);
    const float h = seconds * 0.5f;
    for (float t : {0.0f, h, seconds}) {
        // The exact float comparison holds because `h` itself is one of the listed times. With a
        // swing of 24, the left thigh is at -24 and the right at +24 at both ends, and they trade
        // places at `h`.
        const float s = (t == h) ? -1.0f : 1.0f;
        // Negative X swings a limb forward. The leg in front keeps 0.3 of the knee bend and the
        // trailing leg takes all of it, so a walk with knee 30 has 9 degrees in front and 30
        // behind. Each arm moves opposite to the leg on its own side, and the chest twists 6
        // degrees either way with the stride.
        b.pose(t, {{HB::LeftUpperLeg, {-swing * s, 0, 0}},
                   {HB::RightUpperLeg, {swing * s, 0, 0}},
                   {HB::LeftLowerLeg, {knee * (s > 0 ? 0.3f : 1.0f), 0, 0}},
                   {HB::RightLowerLeg, {knee * (s > 0 ? 1.0f : 0.3f), 0, 0}},
                   {HB::LeftUpperArm, {arm * s, 0, 8 + kArmDown}},
                   {HB::RightUpperArm, {-arm * s, 0, -8 - kArmDown}},
                   {HB::LeftLowerArm, {-arm * 0.8f, 0, 0}},
                   {HB::RightLowerArm, {-arm * 0.8f, 0, 0}},
                   {HB::Spine, {lean, 0, turn_roll}},
                   {HB::Chest, {0, 6 * s, 0}}});
    }
    // The hips dip 3 cm twice per cycle, midway between the stride keys. A one-second walk dips at
    // 0.25 and 0.75 and is back at zero at 0, 0.5 and 1, which keeps the loop continuous.
    b.hips_key(0, {0, 0, 0}).hips_key(h * 0.5f, {0, -0.03f, 0}).hips_key(h, {0, 0, 0});
    b.hips_key(h * 1.5f, {0, -0.03f, 0}).hips_key(seconds, {0, 0, 0});
    b.root_velocity({0, 0, speed});
    // A null name leaves that footstep out.
    if (step1) b.event(0.05f, step1);
    if (step2) b.event(0.55f, step2);
    return b.build();
}

// A standing loop that breathes: halfway through, the spine and chest pitch 2 degrees and the arms
// drift 2 degrees, then both return to the first key. `turn` is a constant spine twist, used for
// turning on the spot, and a negative `arm_raise` lifts both arms forward.
ClipPtr idle(const std::string& name, float arm_raise, float turn) {
    ClipBuilder b(name, 3.0f);
    b.loop(true);
    b.pose(0, {{HB::Spine, {0, turn, 0}}, {HB::Chest, {0, 0, 0}},
               {HB::LeftUpperArm, {arm_raise, 0, 10 + kArmDown}}, {HB::RightUpperArm, {arm_raise, 0, -10 - kArmDown}}});
    b.pose(1.5f, {{HB::Spine, {2, turn, 0}}, {HB::Chest, {2, 0, 0}},
                  {HB::LeftUpperArm, {arm_raise, 0, 12 + kArmDown}}, {HB::RightUpperArm, {arm_raise, 0, -12 - kArmDown}}});
    b.pose(3.0f, {{HB::Spine, {0, turn, 0}}, {HB::Chest, {0, 0, 0}},
                  {HB::LeftUpperArm, {arm_raise, 0, 10 + kArmDown}}, {HB::RightUpperArm, {arm_raise, 0, -10 - kArmDown}}});
    // Standing and turning on the spot add no displacement, so the body stays where it is while
    // these clips have full weight.
    b.root_velocity({0, 0, 0});
    return b.build();
}

// A grounded locomotion state: a 2D blend over ("Turn", "Forward"), idle to sprint, leaning
// into turns at speed. `arms` holds the upper arms forward as if holding a gun.
std::vector<std::pair<engine::Vec2, ClipPtr>> locomotion(const std::string& prefix, float arms,
                                                         bool armed) {
    // Being armed changes the footstep sounds here and, below, shrinks the arm swing, for example
    // from 35 to 10 degrees in a run.
    const char* s1 = armed ? "walksound_withgun" : "walksound";
    const char* s2 = armed ? "walksound_withgun2" : "walksound2";
    // Cycle time and speed belong together: a walk covers 1.6 m per cycle, a run 2.8 m (0.7 s at
    // 4.0) and a sprint 3.25 m (0.5 s at 6.5). Changing one without the other, or without the leg
    // swing, makes the feet slide.
    auto walk = gait(prefix + "_walk", 1.0f, 24, 30, armed ? 6 : 18, 3, kWalkSpeed, s1, s2);
    auto run = gait(prefix + "_run", 0.7f, 40, 65, armed ? 10 : 35, 10, kRunSpeed, s1, s2);
    auto sprint = gait(prefix + "_sprint", 0.5f, 55, 90, armed ? 12 : 50, 18, kSprintSpeed, s1, s2);
    // The turning runs repeat the straight run's length, swing and speed and differ in a 10 degree
    // spine roll, so blending between them keeps the steps in phase and the pace unchanged.
    auto run_left = gait(prefix + "_run_left", 0.7f, 40, 65, armed ? 10 : 35, 10, kRunSpeed, s1, s2, 10);
    auto run_right = gait(prefix + "_run_right", 0.7f, 40, 65, armed ? 10 : 35, 10, kRunSpeed, s1, s2, -10);
    // Turn spans -1.5 to 1.5 and Forward 0 to 2. Turning poses exist at standstill and at a run;
    // walk and sprint have a centre point alone.
    return {{{0, 0}, idle(prefix + "_idle", arms, 0)},
            {{-1.5f, 0}, idle(prefix + "_turn_left", arms, -25)},
            {{1.5f, 0}, idle(prefix + "_turn_right", arms, 25)},
            {{0, 0.5f}, walk},
            {{0, 1}, run},
            {{-1.5f, 1}, run_left},
            {{1.5f, 1}, run_right},
            {{0, 2}, sprint}};
}

// Holds one pose for the whole clip by keying it identically at both ends.
ClipPtr still(const std::string& name, float seconds, std::initializer_list<ClipBuilder::BoneEuler> pose,
              engine::Vec3 hips = {}, bool loop = true) {
    ClipBuilder b(name, seconds);
    b.loop(loop);
    b.pose(0, pose).pose(seconds, pose);
    // Hips are keyed just when an offset is given, so clips that pass none carry no hips track
    // from here.
    if (hips.sqr_magnitude() > 0) b.hips_key(0, hips).hips_key(seconds, hips);
    return b.build();
}

// Arms hanging at the sides, as a clip that keys nothing else would leave them otherwise
// straight out at rest.
ClipBuilder& arms_at_sides(ClipBuilder& b, float seconds, float forward = 0) {
    // `seconds` is the time of the key, not a length. The angle of 80 degrees (8 + 72) matches the
    // arms in `gait`, and a negative `forward` raises them in front, as the -45 in `reaction`
    // does.
    b.key(seconds, HB::LeftUpperArm, engine::Vec3{forward, 0, 8 + kArmDown});
    b.key(seconds, HB::RightUpperArm, engine::Vec3{forward, 0, -8 - kArmDown});
    return b;
}

// A short reaction that plays once and returns to the pose it started from; the arms flinch
// up toward the face at the peak.
ClipPtr reaction(const std::string& name, float seconds, std::initializer_list<ClipBuilder::BoneEuler> peak) {
    // The peak comes at 30% of the length, so a 0.5 s hit peaks at 0.15 s and spends the remaining
    // 0.35 s recovering.
    ClipBuilder b(name, seconds);
    b.loop(false);
    b.pose(0, {{HB::Spine, {0, 0, 0}}});
    arms_at_sides(b, 0);
    b.pose(seconds * 0.3f, peak);
    // The arms are keyed here for all reactions, so a caller's `peak` needs to list just the body,
    // head or leg bones that make it different.
    arms_at_sides(b, seconds * 0.3f, -45);
    b.key(seconds * 0.3f, HB::LeftLowerArm, engine::Vec3{-70, 0, 0});
    b.key(seconds * 0.3f, HB::RightLowerArm, engine::Vec3{-70, 0, 0});
    b.pose(seconds, {{HB::Spine, {0, 0, 0}}, {HB::LeftLowerArm, {0, 0, 0}}, {HB::RightLowerArm, {0, 0, 0}}});
    arms_at_sides(b, seconds);
    return b.build();
}

}  // namespace

// The controller is built on the first call and shared by later callers, so per-character state
// does not belong in it. The gun names are read during that one build; a name that appears
// afterwards gets no parameter.
engine::ControllerPtr hero_controller() {
    static const engine::ControllerPtr c = [] {
        engine::ControllerBuilder b("Hero");
        // Every parameter of the shared vocabulary, so whatever the game's components write lands.
        for (const char* p : {anim::Melee_attack, anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3,
                              anim::Melee_Combo4, anim::Have_Bullets, anim::Reloading, anim::has_gun,
                              anim::Equip_Pistols, anim::Equip_Rifles, anim::has_short_guns, anim::has_big_guns,
                              anim::Sit_Idle_In_Car, anim::drive_car, anim::exit_car, anim::out_car, anim::Fly,
                              anim::hit_impact, anim::player_hit_impact, anim::Death, anim::GetUpFromBack,
                              anim::GetUpFromBelly, anim::Crouch, anim::Combo1, anim::Combo2, anim::Combo3})
            b.add_bool(p);
        // Starts true because the grounded states leave for "Airborne" when this is false.
        // Otherwise a hero whose ground check has not yet run would begin by falling.
        b.add_bool(anim::OnGround, true);
        b.add_int(anim::Health, 100);
        for (const char* p : {anim::Forward, anim::Turn, anim::Jump, anim::JumpLeg}) b.add_float(p);
        // Each gun's name is a bool of whoever holds it.
        for (const std::string& g : hero_gun_names()) b.add_bool(g);

        auto& base = b.base_layer();
        // The three grounded states share the same axes and layout, so changing weapon keeps the
        // current turn and pace. The prefix keeps their clip names apart, as in "hero_walk" and
        // "hero_pistol_walk".
        base.state(anim::Grounded).blend_2d(anim::Turn, anim::Forward, locomotion("hero", 0, false));
        base.state(anim::GroundedWithShortGuns)
            .blend_2d(anim::Turn, anim::Forward, locomotion("hero_pistol", -70, true));
        base.state(anim::GroundedWithBigGuns)
            .blend_2d(anim::Turn, anim::Forward, locomotion("hero_rifle", -60, true));

        // Airborne: rising, apex and falling over "Jump" (vertical speed), legs by "JumpLeg".
        auto rise = engine::ClipBuilder("hero_jump_rise", 0.6f)
                        .loop(false)
                        .pose(0, {{HB::LeftUpperLeg, {-30, 0, 0}}, {HB::LeftLowerLeg, {60, 0, 0}},
                                  {HB::LeftUpperArm, {-40, 0, kArmDown - 20}}, {HB::RightUpperArm, {-40, 0, 20 - kArmDown}}})
                        .event(0.0f, "Jump_Start_Sound")
                        .build();
        auto fall = still("hero_jump_fall", 0.6f,
                          {{HB::LeftUpperLeg, {-20, 0, 0}}, {HB::RightUpperLeg, {-10, 0, 0}},
                           {HB::LeftLowerLeg, {40, 0, 0}}, {HB::RightLowerLeg, {30, 0, 0}},
                           {HB::LeftUpperArm, {-20, 0, kArmDown - 25}}, {HB::RightUpperArm, {-20, 0, 25 - kArmDown}}});
        // The same fall with the legs exchanged: here the right thigh is raised 20 degrees and the
        // left 10.
        auto fall_other = still("hero_jump_fall_other_leg", 0.6f,
                                {{HB::LeftUpperLeg, {-10, 0, 0}}, {HB::RightUpperLeg, {-20, 0, 0}},
                                 {HB::LeftLowerLeg, {30, 0, 0}}, {HB::RightLowerLeg, {40, 0, 0}},
                                 {HB::LeftUpperArm, {-20, 0, kArmDown - 25}}, {HB::RightUpperArm, {-20, 0, 25 - kArmDown}}});
        // Rising at 8 has a single pose, while falling at -8 has one for each leading leg: JumpLeg
        // -1 raises the left thigh more and 1 the right. A Jump near 0 falls between them, which
        // gives the apex without a clip of its own.
        base.state("Airborne")
            .blend_2d(anim::Jump, anim::JumpLeg, {{{8, 0}, rise}, {{-8, -1}, fall}, {{-8, 1}, fall_other}})
            .loop(false);

        // Thigh, shin and foot pitches cancel (-70 + 100 - 30 = 0), which keeps the soles level.
        // The hips drop 0.35 to bring the bent legs down to the floor, so the angles and the drop
        // must be changed together.
        auto crouch_idle = still("hero_crouch_idle", 2.0f,
                                 {{HB::LeftUpperLeg, {-70, 0, 0}}, {HB::RightUpperLeg, {-70, 0, 0}},
                                  {HB::LeftLowerLeg, {100, 0, 0}}, {HB::RightLowerLeg, {100, 0, 0}},
                                  {HB::LeftFoot, {-30, 0, 0}}, {HB::RightFoot, {-30, 0, 0}},
                                  {HB::Spine, {20, 0, 0}},
                                  // Forearms over the knees.
                                  {HB::LeftUpperArm, {-35, 0, 10 + kArmDown}}, {HB::RightUpperArm, {-35, 0, -10 - kArmDown}},
                                  {HB::LeftLowerArm, {-40, 0, 0}}, {HB::RightLowerArm, {-40, 0, 0}}},
                                 {0, -0.35f, 0});
        auto crouch_walk_clip = engine::ClipBuilder("hero_crouch_walk", 1.2f).loop(true);
        for (float t : {0.0f, 0.6f, 1.2f}) {
            // Swings the thighs 15 degrees around the crouched -70: the left goes -85, -55, -85
            // while the right goes -55, -85, -55. The middle time is the same literal in both
            // places, so the comparison is exact.
            const float s = t == 0.6f ? -1.0f : 1.0f;
            crouch_walk_clip.pose(t, {{HB::LeftUpperLeg, {-70 - 15 * s, 0, 0}}, {HB::RightUpperLeg, {-70 + 15 * s, 0, 0}},
                                      {HB::LeftLowerLeg, {100, 0, 0}}, {HB::RightLowerLeg, {100, 0, 0}},
                                      {HB::Spine, {25, 0, 0}},
                                      {HB::LeftUpperArm, {-30 + 15 * s, 0, 12 + kArmDown}},
                                      {HB::RightUpperArm, {-30 - 15 * s, 0, -12 - kArmDown}},
                                      {HB::LeftLowerArm, {-45, 0, 0}}, {HB::RightLowerArm, {-45, 0, 0}}});
        }
        // The same drop as the crouched idle, so blending between standing still and walking does
        // not raise or lower the body.
        crouch_walk_clip.hips_key(0, {0, -0.35f, 0}).hips_key(1.2f, {0, -0.35f, 0});
        crouch_walk_clip.root_velocity({0, 0, 1.0f}).event(0.1f, "walksound").event(0.6f, "walksound2");
        base.state("Crouching").blend_2d(anim::Turn, anim::Forward,
                                         {{{0, 0}, crouch_idle}, {{0, 1}, crouch_walk_clip.build()}});

        // Flight: arms back, legs trailing; faster flight stretches the body out.
        auto hover = engine::ClipBuilder("hero_fly_hover", 2.0f)
                         .loop(true)
                         .pose(0, {{HB::LeftUpperArm, {10, 0, 20 + kArmDown}}, {HB::RightUpperArm, {10, 0, -20 - kArmDown}},
                                   {HB::LeftUpperLeg, {-5, 0, 0}}, {HB::RightUpperLeg, {5, 0, 0}}})
                         .pose(1, {{HB::LeftUpperArm, {15, 0, 25 + kArmDown}}, {HB::RightUpperArm, {15, 0, -25 - kArmDown}},
                                   {HB::LeftUpperLeg, {5, 0, 0}}, {HB::RightUpperLeg, {-5, 0, 0}}})
                         .pose(2, {{HB::LeftUpperArm, {10, 0, 20 + kArmDown}}, {HB::RightUpperArm, {10, 0, -20 - kArmDown}},
                                   {HB::LeftUpperLeg, {-5, 0, 0}}, {HB::RightUpperLeg, {5, 0, 0}}})
                         .build();
        // Spine and chest together pitch the body 70 degrees forward, and the head tilts back 50
        // so that the face still looks ahead. The right arm reaches past the head while the left
        // stays by the side.
        auto fly_fast = still("hero_fly_forward", 1.0f,
                              {{HB::Spine, {50, 0, 0}}, {HB::Chest, {20, 0, 0}}, {HB::Head, {-50, 0, 0}},
                               {HB::RightUpperArm, {-170, 0, 0 - kArmDown}}, {HB::LeftUpperArm, {20, 0, 10 + kArmDown}},
                               {HB::LeftUpperLeg, {15, 0, 0}}, {HB::RightUpperLeg, {20, 0, 0}}});
        // Forward 1 is an even mix of the two. Neither flight clip sets a root velocity, unlike
        // the ground clips.
        base.state("Flying").blend_1d(anim::Forward, {{0, hover}, {2, fly_fast}});

        // Reactions the combat code starts by name.
        for (const char* r : {anim::Hit_Front_Weak, anim::Hit_Front_Medium, anim::Hit_Front_MidFront_Medium,
                              anim::Hit_High_Front_Right_Medium, anim::Hit_Hight_Left_Weak,
                              anim::Hit_Hight_Right_Weak, anim::Hit_HighUpper_Weak, anim::Hit_MidLeft_Weak,
                              anim::Hit_MidLeft_Medium, anim::Hit_MidLeft_Stagger, anim::Hit_Mid_Kick_Right_Weak}) {
            // These states share one motion, a backward jolt with a slight twist, and differ in
            // name. No transition here leads into them, so the names must match what the caller
            // starts.
            base.state(r).clip(reaction(std::string("hero_") + r, 0.5f, {{HB::Spine, {-20, 10, 0}}, {HB::Head, {-20, 0, 0}}}));
            // There is no condition, so time alone ends the reaction. It returns to the unarmed
            // state even with a gun in hand, and the gun transitions below then move the hero on.
            base.transition(r, anim::Grounded).exit_time(0.95f).duration(0.15f);
        }
        // Reuses the reaction shape for a kick: the right thigh lifts 100 degrees forward, peaking
        // at 0.24 s, while the torso leans back.
        base.state(anim::SuperKick)
            .clip(reaction("hero_SuperKick", 0.8f, {{HB::RightUpperLeg, {-100, 0, 0}}, {HB::Spine, {-15, 0, 0}}}));
        base.transition(anim::SuperKick, anim::Grounded).exit_time(0.95f).duration(0.15f);

        // Both helpers add to this same layer, after the parameters and grounded states have been
        // declared, so what they add can refer to either.
        add_hero_fighting_states(base);
        add_hero_car_states(base);

        base.default_state(anim::Grounded);
        // Falling and crouching can start from any of the three grounded states, but both return
        // to the unarmed one.
        for (const char* g : {anim::Grounded, anim::GroundedWithShortGuns, anim::GroundedWithBigGuns}) {
            base.transition(g, "Airborne").if_false(anim::OnGround).duration(0.1f);
            base.transition(g, "Crouching").if_true(anim::Crouch).duration(0.15f);
        }
        // Entering a gun state needs a gun and the matching equip flag; leaving it needs just
        // `has_gun` to drop.
        base.transition(anim::Grounded, anim::GroundedWithShortGuns).if_true(anim::has_gun).if_true(anim::Equip_Pistols).duration(0.15f);
        base.transition(anim::Grounded, anim::GroundedWithBigGuns).if_true(anim::has_gun).if_true(anim::Equip_Rifles).duration(0.15f);
        base.transition(anim::GroundedWithShortGuns, anim::Grounded).if_false(anim::has_gun).duration(0.15f);
        base.transition(anim::GroundedWithBigGuns, anim::Grounded).if_false(anim::has_gun).duration(0.15f);
        // Landing with a pistol takes two steps: 0.1 s back to the unarmed state, then 0.15 s into
        // the pistol state because its two flags are still set.
        base.transition("Airborne", anim::Grounded).if_true(anim::OnGround).duration(0.1f);
        base.transition("Crouching", anim::Grounded).if_false(anim::Crouch).duration(0.15f);
        // Flight can interrupt whatever is playing, including a reaction that has not finished.
        base.any_state_transition("Flying").if_true(anim::Fly).duration(0.25f);
        // If flight ends in mid-air, the hero passes through the grounded state, and the false
        // `OnGround` there sends it on to "Airborne".
        base.transition("Flying", anim::Grounded).if_false(anim::Fly).duration(0.25f);
        return b.build();
    }();
    return c;
}

// A small separate controller with two states, switched by one bool, and a speed that blends
// within the second. Like the hero's, it is built once and shared by its callers.
engine::ControllerPtr flight_visual_controller() {
    static const engine::ControllerPtr c = [] {
        engine::ControllerBuilder b("Vexor");
        b.add_bool(anim::vexor_fly).add_float(anim::vexor_speed);
        // These three clips key no bones; they give the states a name, a length and looping.
        auto folded = engine::ClipBuilder("vexor_folded", 1.0f).loop(true).build();
        auto thrust_low = engine::ClipBuilder("vexor_thrust_low", 0.4f).loop(true).build();
        auto thrust_high = engine::ClipBuilder("vexor_thrust_high", 0.2f).loop(true).build();
        auto& base = b.base_layer();
        base.state("Folded").clip(folded);
        // The fast clip is half as long as the slow one, 0.2 s against 0.4 s, so its cycle repeats
        // twice as often at speed 2.
        base.state("Thrust").blend_1d(anim::vexor_speed, {{0, thrust_low}, {2, thrust_high}});
        base.transition("Folded", "Thrust").if_true(anim::vexor_fly).duration(0.2f);
        base.transition("Thrust", "Folded").if_false(anim::vexor_fly).duration(0.3f);
        return b.build();
    }();
    return c;
}

}  // namespace content
