// The firearms concern alone: the pools filled at start-up, and the eye laser's start, its
// refusal on an empty bar, and its stop.
#include "game/player/hero_firearms.h"
#include "concern_fixture.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_movement.h"

using namespace herotest;
using engine::GameObject;

using FirearmsConcernTest = ConcernTest;

TEST_F(FirearmsConcernTest, StartUpFillsBothPoolsUnderTheirParents) {
    Hero_Firearms f;
    // The two templates differ on purpose: this one is switched off and the muzzle flash stays on.
    // The checks after fill_pools can then tell that copies take over their template's state,
    // rather than being forced on or off.
    f.blood_impact = GameObject::create_template("blood_impact");
    f.blood_impact->set_active(false);
    f.Muzzle_Flashes1 = GameObject::create_template("Muzzle_Flashes1");
    f.blood_impact_amount_for_pooling = 3;
    f.muzzle_flas_amount_for_pooling = 2;
    // Only the blood pool gets a parent. The muzzle flash pool goes without one, which must put
    // its copies at the top level and not fail.
    f.parent_object_in_which_blood_impact_spawned = GameObject::create("blood_parent");
    f.fill_pools();
    ASSERT_EQ(f.all_blood_impacts_spawned.size(), 3u);
    ASSERT_EQ(f.all_muzzle_flash_spawned.size(), 2u);
    for (const auto& b : f.all_blood_impacts_spawned) {
        EXPECT_FALSE(b->active_self()) << "the template's own state";
        EXPECT_EQ(b->transform().parent(),
                  &f.parent_object_in_which_blood_impact_spawned->transform());
    }
    for (const auto& m : f.all_muzzle_flash_spawned) {
        EXPECT_TRUE(m->active_self());
        EXPECT_EQ(m->transform().parent(), nullptr) << "no parent set: top level";
    }
}

TEST_F(FirearmsConcernTest, LaserSpendsStaminaTurnsTheViewAndStops) {
    Hero_Firearms f;
    Hero_Movement m;
    Hero_Aiming view;
    f.lazer_object = GameObject::create("lazer_object");
    f.lazer_object->set_active(false);
    f.lazer_character_spine_rotation_y = 15;
    m.player_stamina = 1.0f;
    m.default_saved_stamina = 100;

    // One call costs 0.2 stamina, so the bar goes from 1.0 to 0.8. The same call hands the laser's
    // spine offset of 15 to the aiming concern, which is why it takes the view as an argument.
    f.fire_laser(parts_, m, view);
    EXPECT_TRUE(f.lazer_object->active_self());
    EXPECT_FLOAT_EQ(m.player_stamina, 0.8f);
    EXPECT_EQ(view.offset_y_selected, 15) << "the laser's spine offsets";

    f.stop_laser();
    EXPECT_FALSE(f.lazer_object->active_self());

    // The bar runs dry: the call that empties it does not fire, and the empty one hides it.
    m.player_stamina = 0.1f;
    // stop_laser has just hidden the object, so it is shown again by hand. The first call then
    // takes the bar from 0.1 to about -0.1 and leaves the object as it is; the second finds the
    // bar already used up and hides it.
    f.lazer_object->set_active(true);
    f.fire_laser(parts_, m, view);
    EXPECT_TRUE(f.lazer_object->active_self()) << "spent below zero: left as it was";
    f.fire_laser(parts_, m, view);
    EXPECT_FALSE(f.lazer_object->active_self());
}

// ---- ammunition, shots, pools, pickups and the laser's ray

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "game/characters/character_callouts.h"
#include "game/characters/generic_health_system.h"
#include "game/foundation/vocabulary.h"
#include "game/player/hero_records.h"
#include "engine/animation/controller.h"
#include "engine/core/layers.h"
#include "game/player/player_shared.h"

namespace {

using engine::Vec3;

// What the record file of `name` holds as the reserve and the owned flag.
std::pair<int, bool> record_of(const std::string& name) {
    // The record is read into a separate one-entry list through a new Hero_Records, so a value
    // that a test changed only in memory can't pass for a saved one. A failed load is reported but
    // doesn't stop here, and the pair then holds whatever a new Guns starts with.
    std::vector<Guns> read(1);
    read[0].Gun = GameObject::create(name);
    Hero_Records r;
    r.Load(name, read);
    EXPECT_TRUE(r.loaded) << name;
    return {read[0].total_bullets, read[0].equipped_gun_bool};
}

// An animator with the weapon parameters and nothing to play.
engine::Animator* weapon_animator(GameObject* on) {
    // The parameters are declared up front because the firearms code sets them by name and the
    // tests read them back with get_bool.
    engine::ControllerBuilder b("Weapons");
    for (const char* n : {anim::has_gun, anim::Have_Bullets, anim::Reloading, anim::Equip_Rifles,
                          anim::Equip_Pistols, "Pistol", "Rifle"})
        b.add_bool(n);
    b.base_layer();
    return on->add_component<engine::Animator>(b.build());
}

// A bench for firing without the player controller. s_ carries the camera, the crosshair 70 m out
// and the hero into Shoot_Now_Ray and Laser_Ray, while the weapon is described directly through
// the selected values: range 100 and damage 10. Each test sets its own clip and reserve.
class ShotTest : public ConcernTest {
  protected:
    ShotTest() {
        cam_ = GameObject::create("cam");
        aim_ = GameObject::create("crosshair");
        aim_->transform().set_position({0, 1, 70});
        s_.cam = &cam_->transform();
        s_.crosshair = aim_;
        s_.hero = hero_;
        // With all layers allowed, no target is passed over because of the layer it was created
        // on.
        f_.layer_to_shoot = engine::layers::kAll;
        f_.range_selected = 100;
        f_.damage_selected = 10;
        f_.gun_name_selected = "Pistol";
        f_.bullets_in_clip_remain = make<engine::Text>("bullets_in_clip_remain");
        f_.total_bullets = make<engine::Text>("total_bullets");
    }
    // A character standing in the line of fire, `z` metres out.
    Generic_Health_System* character(int health, float z = 10) {
        GameObject* c = GameObject::create("civilian");
        c->set_tag(tags::Enemy_Civilian);
        c->transform().set_position({0, 1, z});
        auto* cap = c->add_component<engine::CapsuleCollider>();
        cap->set_radius(0.4f);
        cap->set_height(1.8f);
        auto* h = c->add_component<Generic_Health_System>();
        // The health is set before the frame that runs the set-up, so the set-up already sees the
        // test's value.
        h->health = health;
        frames(1);  // its set-up
        return h;
    }
    GameObject* cam_;
    GameObject* aim_;
    Hero_Firearms f_;
    Hero_Firearms::Shot_Parts s_;
    Hero_Records records_;
};

// A reload replaces the clip and doesn't top it up: 25 in reserve with 3 left in the clip gives 10
// and 15, and the 3 are lost. A reserve of 7 goes into the clip whole and leaves 0. A reserve
// equal to the clip size counts as a full clip, so that row does write its 0 to the record.
TEST_F(ShotTest, TheClipIsReplacedFromTheReserveAndTheRecordKeepsWhatThePartSays) {
    struct Row {
        int reserve, clip_size, left_in_clip;
        int clip, new_reserve, recorded;
    };
    // A short reserve writes nothing: the record keeps its earlier 40.
    for (Row r : {Row{7, 10, 0, 7, 0, 40}, Row{25, 10, 3, 10, 15, 15}, Row{10, 10, 0, 10, 0, 0}}) {
        SCOPED_TRACE(r.reserve);
        // Each row starts by saving a reserve of 40, a number that no row's reload produces.
        // Reading 40 back therefore means the reload didn't write.
        records_.Save_ALL("Pistol", 100, 40, r.clip_size, 10, 100, true);
        f_.clip_size_selected = r.clip_size;
        f_.total_bullets_selected = r.reserve;
        f_.bullets_in_clip = r.left_in_clip;
        // The animator is null here, so the rounds have to be counted without one. The next test
        // passes a real animator and checks the flags.
        f_.bullet_clips_calculation_startup(f_.total_bullets_selected, f_.clip_size_selected,
                                            nullptr, records_);
        EXPECT_EQ(f_.bullets_in_clip, r.clip);
        EXPECT_EQ(f_.total_bullets_selected, r.new_reserve);
        EXPECT_EQ(record_of("Pistol").first, r.recorded);
    }
}

TEST_F(ShotTest, AnEmptyClipReloadsWhileTheReserveLastsElseRewritesTheRecord) {
    auto* anim = weapon_animator(hero_);
    f_.clip_size_selected = 10;
    f_.total_bullets_selected = 7;
    f_.bullets_in_clip = 0;
    // With the clip at 0 and 7 in reserve, this call raises Reloading. The rounds move in
    // bullet_clips_calculation_startup, which the test calls by hand: it puts the 7 in the clip
    // and lowers the flag. Only the selected_gun_animation call after that sets Have_Bullets
    // again.
    f_.selected_gun_animation("Pistol", true, anim, nullptr, records_);
    EXPECT_TRUE(anim->get_bool(anim::Reloading));
    EXPECT_FALSE(anim->get_bool(anim::Have_Bullets));
    f_.bullet_clips_calculation_startup(f_.total_bullets_selected, f_.clip_size_selected, anim,
                                        records_);  // the reload state's exit
    EXPECT_FALSE(anim->get_bool(anim::Reloading));
    EXPECT_EQ(f_.bullets_in_clip, 7);
    f_.selected_gun_animation("Pistol", true, anim, nullptr, records_);
    EXPECT_TRUE(anim->get_bool(anim::Have_Bullets));

    // The short reload above left the reserve at 0. Saving 33 now makes the 0 read back at the end
    // proof that the call with nothing left to load rewrote the record.
    records_.Save_ALL("Pistol", 100, 33, 10, 10, 100, true);
    f_.bullets_in_clip = 0;
    f_.selected_gun_animation("Pistol", true, anim, nullptr, records_);
    EXPECT_FALSE(anim->get_bool(anim::Reloading)) << "nothing left to reload";
    EXPECT_EQ(record_of("Pistol").first, 0);
}

// At 10 damage a shot, 20 health takes two hits: the first leaves 10 and reports nothing, the
// second kills and reports one crime.
TEST_F(ShotTest, AShotWoundsThenKillsAndOnlyTheKillIsACrime) {
    Generic_Health_System* who = character(20);
    f_.bullets_in_clip = 4;
    f_.total_bullets_selected = 12;
    f_.Shoot_Now_Ray(s_);
    EXPECT_EQ(who->health, 10);
    EXPECT_EQ(player_shared.crimes_reported, 0) << "a wound is no crime";
    f_.Shoot_Now_Ray(s_);
    EXPECT_LE(who->health, 0);
    EXPECT_EQ(player_shared.crimes_reported, 1);
    // The body goes back to where the character stood, in case the kill moved it. The third shot
    // still costs a bullet, so the clip goes from 4 to 1, while the reserve stays at 12 because
    // shots are paid from the clip.
    who->game_object()->transform().set_position({0, 1, 10});
    f_.Shoot_Now_Ray(s_);  // the corpse, if the ray still finds it
    EXPECT_EQ(player_shared.crimes_reported, 1);
    EXPECT_EQ(f_.bullets_in_clip, 1);
    EXPECT_EQ(f_.bullets_in_clip_remain->text, "1");
    EXPECT_EQ(f_.total_bullets->text, " / 12");
}

// A car in the line of fire: its collider sits two levels under the car, whose script takes the
// damage (the weapon's per shot, 5 per laser frame); the shot that finishes it is a crime.
TEST_F(ShotTest, ShotsAndTheBeamDamageTheCarBehindTheCollider) {
    // The car callback below captures nothing, so it reaches these two through static storage.
    // Statics keep their values between runs of the test, hence the assignments that follow the
    // declarations.
    static GameObject* struck = nullptr;
    static float car_health = 0;
    struck = nullptr;
    car_health = 15;
    // This plays the part of the car's script: it notes which object was asked to take the damage
    // and passes back the health left when the caller wants it. That number is how the firing code
    // can tell the hit that finishes the car, here the step from 5 to 0.
    character_callouts::install_car_calls(
        {[](GameObject* car, int amount, float* left) {
             struck = car;
             car_health -= static_cast<float>(amount);
             if (left) *left = car_health;
             return true;
         },
         nullptr, nullptr});
    GameObject* car = GameObject::create("car");
    GameObject* body = GameObject::create("body");
    body->transform().set_parent(&car->transform(), false);
    GameObject* shell = GameObject::create("shell");
    shell->set_tag(tags::AI_Cars);
    shell->transform().set_parent(&body->transform(), false);
    shell->transform().set_position({0, 0.5f, 12});
    shell->add_component<engine::BoxCollider>()->set_size({2, 1.4f, 4});
    frames(1);
    f_.bullets_in_clip = 3;
    f_.Shoot_Now_Ray(s_);
    EXPECT_EQ(struck, car);
    EXPECT_EQ(car_health, 5);
    EXPECT_EQ(player_shared.crimes_reported, 0);
    f_.Laser_Ray(s_);
    EXPECT_EQ(car_health, 0) << "5 a frame from the beam";
    EXPECT_EQ(player_shared.crimes_reported, 1) << "the frame that finishes the car";
    // The callbacks were installed through a free function and not on the fixture, so they are
    // taken out by hand before the next test runs.
    character_callouts::install_car_calls({});
}

// The character stands 150 m out and the range is 100, so the shot can't reach him, yet it takes
// the clip from 1 to 0. The second call must stop at 0 and not count down to -1.
TEST_F(ShotTest, AMissSpendsTheBulletAndAnEmptyClipFiresNothing) {
    Generic_Health_System* who = character(100, 150);  // beyond the weapon's range
    f_.bullets_in_clip = 1;
    f_.Shoot_Now_Ray(s_);
    EXPECT_EQ(who->health, 100);
    EXPECT_EQ(f_.bullets_in_clip, 0);
    f_.Shoot_Now_Ray(s_);
    EXPECT_EQ(f_.bullets_in_clip, 0);
}

TEST_F(ShotTest, PoolsGrowByOneOnlyWhenEveryCopyIsBusy) {
    GameObject* flash = GameObject::create_template("Muzzle_Flashes1");
    // A copy is free while it is inactive. With the template switched off, both pooled copies
    // start out free and the first two flashes use them without growing the pool.
    flash->set_active(false);
    f_.Muzzle_Flashes1 = flash;
    f_.muzzle_flas_amount_for_pooling = 2;
    f_.fill_pools();
    GameObject* place = GameObject::create("muzzle");
    place->transform().set_position({1, 2, 3});
    f_.Shoot_Muzzle(place);
    f_.Shoot_Muzzle(place);
    EXPECT_EQ(f_.all_muzzle_flash_spawned.size(), 2u);
    EXPECT_EQ(f_.all_muzzle_flash_spawned[0]->transform().position(), (Vec3{1, 2, 3}));
    f_.Shoot_Muzzle(place);
    EXPECT_EQ(f_.all_muzzle_flash_spawned.size(), 3u);
    EXPECT_TRUE(f_.all_muzzle_flash_spawned[2]->active_self());
    f_.all_muzzle_flash_spawned[1]->set_active(false);  // one played out
    f_.Shoot_Muzzle(place);
    EXPECT_EQ(f_.all_muzzle_flash_spawned.size(), 3u) << "a free copy is reused";

    // The template is set but fill_pools was never called. Growth by one applies to a pool that
    // has copies, all of them busy; it doesn't start a pool from nothing.
    Hero_Firearms empty;
    empty.Muzzle_Flashes1 = flash;
    empty.Shoot_Muzzle(place);
    EXPECT_TRUE(empty.all_muzzle_flash_spawned.empty()) << "an empty pool shows no flash";
}

// At ten a frame, 25 health goes to 15, 5 and -5, so the kill falls on the third frame and is
// reported there.
TEST_F(ShotTest, TheLaserBurnsTenAFrameAlongBothBeamsAndReportsTheKillOnce) {
    Generic_Health_System* who = character(25);
    auto beam = [&](const char* name) {
        GameObject* g = GameObject::create(name);
        g->add_component<engine::LineRenderer>();
        return g;
    };
    f_.render_laser_eye1 = beam("render_laser_eye1");
    f_.render_laser_eye2 = beam("render_laser_eye2");
    f_.eye1_pos = GameObject::create("eye1");
    f_.eye1_pos->transform().set_position({-0.03f, 1.7f, 0.1f});
    for (int i = 0; i < 3; ++i) f_.Laser_Ray(s_);
    EXPECT_EQ(who->health, -5);
    EXPECT_EQ(player_shared.crimes_reported, 1);
    // The body still in the beam (its capsule back on, as a limb would be).
    who->get_component<engine::CapsuleCollider>()->set_enabled(true);
    // Health keeps falling below zero, from -5 to -35. Being at or below zero therefore can't
    // count as a kill by itself, or each of these frames would report another crime.
    for (int i = 0; i < 3; ++i) f_.Laser_Ray(s_);
    EXPECT_EQ(who->health, -35) << "the beam reached the corpse";
    EXPECT_EQ(player_shared.crimes_reported, 1) << "a beam held on the corpse reports nothing more";
    auto* line = f_.render_laser_eye1->get_component<engine::LineRenderer>();
    // The drawn line runs from the eye to the crosshair at z = 70, although the character it burns
    // stands at z = 10.
    ASSERT_EQ(line->position_count(), 2);
    EXPECT_EQ(line->world_points()[0], (Vec3{-0.03f, 1.7f, 0.1f}));
    EXPECT_EQ(line->world_points()[1], (Vec3{0, 1, 70}));
}

TEST_F(ShotTest, APickupSelectsTheWeaponByNameWithoutMakingItOwned) {
    auto* anim = weapon_animator(hero_);
    Hero_Aiming view;
    // The fixture selects the pistol for the shot tests. Clearing the name lets the unknown pickup
    // below show that it selected nothing.
    f_.gun_name_selected.clear();
    for (const char* n : {"Pistol", "Rifle"}) {
        Guns g;
        g.Gun = GameObject::create(n);
        g.total_bullets = 25;
        g.clip_size = 10;
        g.offsetY_for_spine = 12;
        f_.guns.push_back(g);
    }
    f_.guns[1].equipped_gun_bool = false;
    // The collider sits on a child that bears the weapon's name, under a parent that stands for
    // the object on the ground. weapon_pickup matches the child's name against the guns' names and
    // hides the parent.
    auto pickup = [&](const char* name) {
        GameObject* lying = GameObject::create("lying");
        GameObject* p = GameObject::create(name);
        p->transform().set_parent(&lying->transform(), false);
        return p->add_component<engine::BoxCollider>();
    };
    // No gun has this name, so nothing is selected; the models are hidden all the same.
    engine::BoxCollider* nothing = pickup("Bazooka");
    f_.weapon_pickup(*nothing, anim::Equip_Rifles, anim, nullptr, records_, view);
    EXPECT_TRUE(f_.gun_name_selected.empty());
    EXPECT_FALSE(f_.guns[0].Gun->active_self()) << "every model hidden";

    engine::BoxCollider* rifle = pickup("Rifle");
    // Picking up also loads the weapon: of 25 rounds 10 go into the clip, and the 15 left are
    // written to the record. The owned flag is saved as the gun has it, false, so using a found
    // rifle doesn't make it owned.
    f_.weapon_pickup(*rifle, anim::Equip_Rifles, anim, nullptr, records_, view);
    EXPECT_EQ(f_.gun_name_selected, "Rifle");
    EXPECT_EQ(f_.bullets_in_clip, 10);
    EXPECT_EQ(f_.total_bullets_selected, 15);
    EXPECT_EQ(view.offset_y_selected, 12);
    EXPECT_TRUE(anim->get_bool(anim::Equip_Rifles));
    EXPECT_FALSE(rifle->transform().parent()->game_object()->active_self());
    EXPECT_EQ(record_of("Rifle"), (std::pair<int, bool>{15, false}));
    // Called by hand to finish the equip step: it shows the selected gun's model and lowers the
    // flag that weapon_pickup raised.
    f_.equip_done(anim::Equip_Rifles, anim);
    EXPECT_TRUE(f_.guns[1].Gun->active_self());
    EXPECT_FALSE(anim->get_bool(anim::Equip_Rifles));
}

}  // namespace
