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
    f.blood_impact = GameObject::create_template("blood_impact");
    f.blood_impact->set_active(false);
    f.Muzzle_Flashes1 = GameObject::create_template("Muzzle_Flashes1");
    f.blood_impact_amount_for_pooling = 3;
    f.muzzle_flas_amount_for_pooling = 2;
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

    f.fire_laser(parts_, m, view);
    EXPECT_TRUE(f.lazer_object->active_self());
    EXPECT_FLOAT_EQ(m.player_stamina, 0.8f);
    EXPECT_EQ(view.offset_y_selected, 15) << "the laser's spine offsets";

    f.stop_laser();
    EXPECT_FALSE(f.lazer_object->active_self());

    // The bar runs dry: the call that empties it does not fire, and the empty one hides it.
    m.player_stamina = 0.1f;
    f.lazer_object->set_active(true);
    f.fire_laser(parts_, m, view);
    EXPECT_TRUE(f.lazer_object->active_self()) << "spent below zero: left as it was";
    f.fire_laser(parts_, m, view);
    EXPECT_FALSE(f.lazer_object->active_self());
}
