// The store over the real scene "first": what the market's buttons buy and upgrade survives a
// restart through the weapon records and the settings store, and the quick-selection panel of
// the HUD switches weapons and combos in slow motion, pressed as a finger would.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/records.h"
#include "game/foundation/save_playerpref.h"

using namespace content::testing;
using engine::GameObject;

namespace {

// Matches on the name of the gun's own object and skips entries that have none. The result points
// into the controller's list, so it must not be used once that scene is gone; null means no gun
// has that name.
Guns* weapon(Player_Tps_Controller& c, const std::string& name) {
    for (Guns& g : c.firearms.guns)
        if (g.Gun && g.Gun->name() == name) return &g;
    return nullptr;
}

// Reads the balance from the settings store rather than from the controller, so the tests compare
// what was really saved.
int money() {
    return Save_Playerpref::Get_Save_int(Enum_save_var::score);
}

// One frame runs with the click in the input, then an entry without clicks takes over, so that
// frames run later do not start from the same press.
void click(FirstScene& s, const char* name) {
    engine::input::ScriptEntry e;
    e.state.clicks = {name};
    s.in->play({e});
    s.frames(1);
    s.in->play({engine::input::ScriptEntry{}});
}

// An object under a switched-off parent counts as not shown, and so does a name that is not found.
bool shown(const char* name) {
    GameObject* go = GameObject::find(name);
    return go && go->active_in_hierarchy();
}

}  // namespace

TEST(StoreScenario, AnUpgradedRifleAndABoughtOutfitSurviveARestart) {
    const std::string folder = fresh_folder("store");
    ASSERT_FALSE(folder.empty());
    int rifle_damage = 0;
    {
        FirstScene s(folder);
        ASSERT_TRUE(s.loaded);
        s.frames(2);
        Player_Tps_Controller& c = *s.controller();
        Guns* rifle = weapon(c, "Rifle");
        ASSERT_NE(rifle, nullptr);
        ASSERT_FALSE(rifle->equipped_gun_bool);
        const int start_money = money();
        // Covers the price and ten upgrades, because the loop below ends only if its presses
        // really raise the damage.
        ASSERT_GE(start_money, rifle->gun_prize + 10 * rifle->damage_gain_cost);

        ASSERT_TRUE(c.call("Buy", "Rifle"));
        EXPECT_EQ(money(), start_money - rifle->gun_prize);
        EXPECT_EQ(c.firearms.gun_name_selected, "Rifle");

        // Up to the cap; the press at the cap is free.
        int presses = 0;
        // Presses while a whole step still fits under the cap: with damage 20, step 5 and cap 30
        // it presses at 20 and 25, then stops at 30 because 35 is over. The equality checked
        // afterwards needs the cap to lie a whole number of steps above the starting damage.
        while (rifle->damage + rifle->how_much_damage_add <= rifle->max_damage_reach) {
            c.call("damage_increment_store", "Rifle");
            ++presses;
        }
        // Two presses or more show that upgrades add up, and leave a damage the second run could
        // not get from the starting value.
        ASSERT_GE(presses, 2);
        const int before_capped_press = money();
        c.call("damage_increment_store", "Rifle");
        EXPECT_EQ(money(), before_capped_press);
        EXPECT_EQ(rifle->damage, rifle->max_damage_reach);
        // Kept by value, since the rifle itself goes away with this scene.
        rifle_damage = rifle->damage;

        c.call("Equipped", "Rifle");
        EXPECT_EQ(c.firearms.damage_selected, rifle_damage);

        ASSERT_TRUE(c.call("change_material_texture", "outfit_shadow"));
        EXPECT_EQ(c.store.Player_render->material.main_texture_name(), "outfit_shadow");
        s.frames(2);
    }
    {
        // The first scene has ended with its block, so the shared folder is what carries the
        // purchases into this one.
        FirstScene s(folder);
        ASSERT_TRUE(s.loaded);
        s.frames(2);
        Player_Tps_Controller& c = *s.controller();
        Guns* rifle = weapon(c, "Rifle");
        ASSERT_NE(rifle, nullptr);
        // The flag was false before the purchase in the first run, so true here comes from saved
        // data.
        EXPECT_TRUE(rifle->equipped_gun_bool);
        EXPECT_EQ(rifle->damage, rifle_damage);
        // Reading the record directly checks the stored data apart from what the scene made of it.
        const auto record = records::read_weapon_record("Rifle");
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->damage_data, rifle_damage);
        EXPECT_TRUE(record->equipped_or_not);
        EXPECT_EQ(c.store.Player_render->material.main_texture_name(), "outfit_shadow")
            << "the hero wears the bought outfit again";
        EXPECT_TRUE(c.firearms.gun_name_selected.empty()) << "each run starts unarmed";
    }
}

TEST(StoreScenario, TheQuickSelectionPanelSwitchesWeaponsAndCombosInSlowMotion) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    Player_Tps_Controller& c = *s.controller();
    EXPECT_TRUE(shown("Combo1")) << "the laser's icon: each run starts with combo 1";
    EXPECT_FALSE(shown("instant_action_gun_combo_panel"));

    click(s, "Instant_action");
    EXPECT_TRUE(shown("instant_action_gun_combo_panel"));
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    // Tells whether a button accepts presses, not whether it is visible; the named object must
    // carry a Button.
    auto usable = [](const char* name) {
        GameObject* go = GameObject::find(name);
        return go && go->get_component<engine::Button>()->interactable;
    };
    EXPECT_TRUE(usable("instant_btn_Pistol")) << "the scene's own pistol is owned";
    EXPECT_FALSE(usable("instant_btn_Rifle"));
    EXPECT_TRUE(usable("instant_btn_Combo1"));
    EXPECT_FALSE(usable("instant_btn_Combo2"));

    // The panel stays open after this press, which is why the pistol can be clicked next without
    // opening it again.
    click(s, "instant_btn_Rifle");  // greyed: nothing happens
    EXPECT_TRUE(c.firearms.gun_name_selected.empty());
    click(s, "instant_btn_Pistol");
    EXPECT_EQ(c.firearms.gun_name_selected, "Pistol");
    EXPECT_FALSE(shown("instant_action_gun_combo_panel"));
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_TRUE(shown("bullets_counter_object"));

    click(s, "Instant_action");
    // Choosing a combo puts the pistol away: the selected gun name empties and the bullet counter
    // hides.
    click(s, "instant_btn_Combo1");
    EXPECT_TRUE(c.firearms.gun_name_selected.empty());
    EXPECT_EQ(c.melee.melee_combo_selected, Melee_Combos_Selection::melee_combo1);
    EXPECT_TRUE(shown("Combo1"));
    EXPECT_FALSE(shown("bullets_counter_object"));
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);

    // A combo bought in the market becomes usable the next time the panel opens.
    Save_Playerpref::Save_int(Enum_save_var::score, c.store.price_combo_2);
    c.call("fight_combo2_Buy");
    click(s, "Instant_action");
    EXPECT_TRUE(usable("instant_btn_Combo2"));
    // Closing by the cross chooses nothing, yet must bring back normal speed just as a choice
    // does.
    click(s, "cross_instant_action_panel");
    EXPECT_FALSE(shown("instant_action_gun_combo_panel"));
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
}
