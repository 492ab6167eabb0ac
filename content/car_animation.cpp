// The car clips, written as key poses like every other clip. The hero's entering clip opens
// the door early and pulls it shut once the slide into the seat is over (door_open_event,
// door_roll_event); the leaving clip opens it at once and shuts it once he stands at the door
// point (out_of_car, out_car_door_close). The slides themselves are the car sequence's.
#include "content/car_animation.h"

#include "engine/animation/clip.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

using engine::ClipBuilder;
using HB = engine::HumanBone;

// As in the other clips: the rest pose holds the arms out sideways.
constexpr float kArmDown = 72.0f;

// Seated behind the wheel: thighs forward, shins down, hands on the wheel, hips lowered onto
// the seat (the seat node is where the feet would rest standing).
const ClipBuilder::BoneEuler kSeated[] = {
    {HB::LeftUpperLeg, {-85, 0, 4}},  {HB::RightUpperLeg, {-85, 0, -4}},
    {HB::LeftLowerLeg, {80, 0, 0}},   {HB::RightLowerLeg, {80, 0, 0}},
    {HB::LeftUpperArm, {-60, 0, 12 + kArmDown * 0.5f}},
    {HB::RightUpperArm, {-60, 0, -12 - kArmDown * 0.5f}},
    {HB::LeftLowerArm, {-35, 0, 0}},  {HB::RightLowerArm, {-35, 0, 0}},
    {HB::Spine, {-5, 0, 0}}};
constexpr engine::Vec3 kSeatedHips{0, -0.62f, -0.05f};

const ClipBuilder::BoneEuler kStanding[] = {
    {HB::LeftUpperLeg, {0, 0, 0}},  {HB::RightUpperLeg, {0, 0, 0}},
    {HB::LeftLowerLeg, {0, 0, 0}},  {HB::RightLowerLeg, {0, 0, 0}},
    {HB::LeftUpperArm, {0, 0, 8 + kArmDown}}, {HB::RightUpperArm, {0, 0, -8 - kArmDown}},
    {HB::LeftLowerArm, {0, 0, 0}},  {HB::RightLowerArm, {0, 0, 0}},
    {HB::Spine, {0, 0, 0}}};

template <std::size_t N>
void put(ClipBuilder& b, float t, const ClipBuilder::BoneEuler (&pose)[N]) {
    for (const auto& k : pose) b.key(t, k.bone, k.euler);
}

engine::ClipPtr seated_idle() {
    ClipBuilder b("hero_sit_in_car", 2.0f);
    b.loop(true);
    put(b, 0, kSeated);
    put(b, 2.0f, kSeated);
    // A small turn of the wheel now and then.
    b.key(1.0f, HB::LeftUpperArm, engine::Vec3{-64, 0, 16 + kArmDown * 0.5f});
    b.key(1.0f, HB::RightUpperArm, engine::Vec3{-56, 0, -8 - kArmDown * 0.5f});
    b.hips_key(0, kSeatedHips).hips_key(2.0f, kSeatedHips);
    return b.build();
}

// Standing at the door: reach for the handle, pull the door (the event), duck in with the
// right leg first, sit, then reach across and pull the door shut (the event).
engine::ClipPtr entering() {
    constexpr float kSeconds = 1.6f;
    ClipBuilder b("hero_enter_car", kSeconds);
    b.loop(false);
    put(b, 0, kStanding);
    b.hips_key(0, {0, 0, 0});
    b.key(0.3f, HB::LeftUpperArm, engine::Vec3{-70, -20, kArmDown * 0.3f});
    b.key(0.3f, HB::Spine, engine::Vec3{10, -15, 0});
    b.key(0.6f, HB::RightUpperLeg, engine::Vec3{-70, 0, -10});
    b.key(0.6f, HB::RightLowerLeg, engine::Vec3{70, 0, 0});
    b.key(0.6f, HB::Spine, engine::Vec3{30, 0, 0});
    b.key(0.6f, HB::Head, engine::Vec3{20, 0, 0});
    b.hips_key(0.6f, {0, -0.3f, 0});
    put(b, 1.0f, kSeated);
    b.key(1.0f, HB::Head, engine::Vec3{0, 0, 0});
    b.hips_key(1.0f, kSeatedHips);
    b.key(1.3f, HB::LeftUpperArm, engine::Vec3{-50, -40, 30});
    b.key(1.3f, HB::Spine, engine::Vec3{-5, -20, 0});
    put(b, kSeconds, kSeated);
    b.hips_key(kSeconds, kSeatedHips);
    b.event(0.3f / kSeconds, "door_open_event");
    b.event(1.35f / kSeconds, "door_roll_event");
    return b.build();
}

// Seated: push the door open (the event), swing the legs out, stand up at the door point,
// then push the door shut behind (the event).
engine::ClipPtr leaving() {
    constexpr float kSeconds = 1.6f;
    ClipBuilder b("hero_exit_car", kSeconds);
    b.loop(false);
    put(b, 0, kSeated);
    b.hips_key(0, kSeatedHips);
    b.key(0.15f, HB::LeftUpperArm, engine::Vec3{-40, 30, kArmDown * 0.4f});
    b.key(0.5f, HB::LeftUpperLeg, engine::Vec3{-70, 0, 25});
    b.key(0.5f, HB::Spine, engine::Vec3{25, -20, 0});
    b.hips_key(0.5f, {0, -0.35f, 0});
    put(b, 0.9f, kStanding);
    b.hips_key(0.9f, {0, 0, 0});
    b.key(1.35f, HB::RightUpperArm, engine::Vec3{-60, 30, -kArmDown * 0.3f});
    b.key(1.35f, HB::Spine, engine::Vec3{0, 25, 0});
    put(b, kSeconds, kStanding);
    b.hips_key(kSeconds, {0, 0, 0});
    b.event(0.15f / kSeconds, "out_of_car");
    b.event(1.4f / kSeconds, "out_car_door_close");
    return b.build();
}

// A driver pulled out by the hero (or an officer stepping out): half up off the seat, leaning
// toward the door, arms up.
engine::ClipPtr pulled_out() {
    ClipBuilder b("people_out_car", 0.6f);
    b.loop(false);
    put(b, 0, kSeated);
    b.hips_key(0, {0, -0.42f, -0.1f});
    b.pose(0.6f, {{HB::LeftUpperLeg, {-45, 0, 20}}, {HB::RightUpperLeg, {-60, 0, 0}},
                  {HB::LeftLowerLeg, {50, 0, 0}}, {HB::RightLowerLeg, {60, 0, 0}},
                  {HB::LeftUpperArm, {-110, 0, 20}}, {HB::RightUpperArm, {-100, 0, -20}},
                  {HB::Spine, {15, -30, 0}}, {HB::Head, {-10, -20, 0}}});
    b.hips_key(0.6f, {0, -0.2f, 0});
    return b.build();
}

}  // namespace

void add_hero_car_states(engine::LayerBuilder& base) {
    base.state("Enter_Car").clip(entering());
    base.state("Sit_In_Car").clip(seated_idle());
    base.state("Exit_Car").clip(leaving());
    // From every on-foot state: the locomotion is off at the door, so the hero may still read
    // as in the air or crouched there.
    for (const char* g : {anim::Grounded, anim::GroundedWithShortGuns, anim::GroundedWithBigGuns, "Airborne",
                          "Crouching"})
        base.transition(g, "Enter_Car").if_true(anim::drive_car).duration(0.15f);
    base.transition("Enter_Car", "Sit_In_Car").exit_time(1.0f).duration(0.1f);
    base.transition("Sit_In_Car", "Exit_Car").if_true(anim::exit_car).duration(0.1f);
    base.transition("Enter_Car", "Exit_Car").if_true(anim::exit_car).duration(0.1f);
    // Out of the sequence at once (abandoned, blown up, revived): back on foot.
    for (const char* s : {"Enter_Car", "Sit_In_Car", "Exit_Car"})
        base.transition(s, anim::Grounded).if_false(anim::drive_car).if_false(anim::exit_car).duration(0.2f);
}

void add_driver_car_states(engine::LayerBuilder& base) {
    base.state(anim::out_car).clip(pulled_out());
    base.transition(anim::Sit_Idle_In_Car, anim::out_car).if_true(anim::out_car).duration(0.1f);
    base.transition(anim::out_car, anim::Grounded).if_false(anim::Sit_Idle_In_Car).duration(0.25f);
}

}  // namespace content
