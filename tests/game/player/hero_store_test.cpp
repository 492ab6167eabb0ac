// The store concern alone: start-up shows what the settings store says is owned and priced;
// the market's weapon, upgrade, combo, outfit, health and stamina operations charge, change,
// label and record as they should; the quick-selection panel slows time and keeps the clip.
#include "game/player/hero_store.h"

#include <cstdint>
#include <limits>
#include <string>

#include "concern_fixture.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/records.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_firearms.h"
#include "game/player/hero_health.h"
#include "game/player/hero_melee.h"
#include "game/player/hero_movement.h"
#include "game/player/hero_records.h"

using namespace herotest;
using engine::GameObject;

using StoreConcernTest = ConcernTest;

// An outfit or combo counts as owned when the value stored under its name is that same name. The
// emerald outfit holds another text and combo 2 holds nothing, so both must stay for sale.
TEST_F(StoreConcernTest, StartUpShowsStoredPricesOwnedOutfitsWornOutfitAndCombos) {
    Save_Playerpref::Save_int("health_inc_price", 7500);
    Save_Playerpref::Save_string("outfit_shadow", "outfit_shadow");
    Save_Playerpref::Save_string("outfit_emerald", "someone else's");
    Save_Playerpref::Save_string("Clothes_save", "outfit_shadow");
    Save_Playerpref::Save_string("Combo3", "Combo3");

    Hero_Store s;
    // Both prices start at 6000 but only the health price has a stored value. One test thus covers
    // the stored price winning and the scene's price staying.
    s.buy_price_health_storething = 6000;
    s.buy_price_stamina_storething = 6000;
    auto* health_price = make<engine::Text>("health_price");
    s.show_price_btn_health_text = health_price;
    // Buttons start in the look of something not owned, buy shown and equipped hidden, so a swap
    // can only come from load_store.
    auto button = [](const char* name, bool on) {
        GameObject* b = GameObject::create(name);
        b->set_active(on);
        return b;
    };
    s.clothes_texture = {"outfit_classic", "outfit_shadow"};
    s.clothes_system = {
        {"outfit_shadow", 20000, button("buy_shadow", true), button("eq_shadow", false)},
        {"outfit_emerald", 35000, button("buy_emerald", true), button("eq_emerald", false)}};
    s.Player_render = make<engine::MeshRenderer>("body");
    s.buy_combo2_btn = button("buy2", true);
    s.Equipped_combo2_btn = button("eq2", false);
    s.buy_combo3_btn = button("buy3", true);
    s.Equipped_combo3_btn = button("eq3", false);

    s.load_store();
    EXPECT_EQ(s.buy_price_health_storething, 7500);
    EXPECT_EQ(health_price->text, "7500");
    EXPECT_EQ(s.buy_price_stamina_storething, 6000) << "nothing stored: the scene's price";
    EXPECT_FALSE(s.clothes_system[0].buy_button->active_self());
    EXPECT_TRUE(s.clothes_system[0].equipped_btn->active_self());
    EXPECT_TRUE(s.clothes_system[1].buy_button->active_self()) << "a value that is not its name";
    EXPECT_EQ(s.Player_render->material.main_texture_name(), "outfit_shadow");
    EXPECT_TRUE(s.buy_combo2_btn->active_self());
    EXPECT_FALSE(s.buy_combo3_btn->active_self());
    EXPECT_TRUE(s.Equipped_combo3_btn->active_self());
}

namespace {

// The market's operations over a pistol (owned, free) and a rifle (for sale), with every
// label, button, icon and the HUD counter in place.
class StoreOpsTest : public ConcernTest {
  protected:
    // The rifle's steps and caps are chosen so the upgrades end at different presses: damage goes
    // 35, 40, 45 and clip size 30, 35, 40, two steps each, while range goes from 90 to its cap of
    // 100 in one. Bullets have no cap.
    StoreOpsTest() {
        firearms.guns.push_back(gun("Pistol", 0, 60, 12, 20, true));
        firearms.guns.push_back(gun("Rifle", 15000, 120, 30, 35, false));
        Guns& rifle = firearms.guns[1];
        rifle.how_much_damage_add = 5;
        rifle.max_damage_reach = 45;
        rifle.damage_gain_cost = 700;
        rifle.how_much_bullets_add = 60;
        rifle.bullets_gain_cost = 400;
        rifle.how_much_clipsize_add = 5;
        rifle.max_clipsize_reach = 40;
        rifle.clipsize_gain_cost = 800;
        rifle.how_much_range_add = 10;
        rifle.max_gunrange_reach = 100;
        rifle.range_gain_cost = 600;
        rifle.gun_Range = 90;
        firearms.bullets_counter_object = GameObject::create("counter");
        firearms.bullets_counter_object->set_active(false);
        firearms.bullets_in_clip_remain = make<engine::Text>("clip");
        firearms.total_bullets = make<engine::Text>("reserve");
        // Icons are tied to weapons and combos by object name. The order matters too, since a
        // later test takes the icon of combo 1 by its index, 2.
        for (const char* n : {"Pistol", "Rifle", "Combo1", "Combo2"}) {
            GameObject* icon = GameObject::create(n);
            icon->set_active(false);
            store.instant_selection_icons.emplace_back(icon);
        }
        // Records are written last, once the values above are set, so both weapons have a stored
        // state that a test can compare with what an operation writes.
        for (Guns& g : firearms.guns) records.Save_ALL(g.Gun->name(), g.gun_prize, g.total_bullets,
                                                       g.clip_size, g.damage, g.gun_Range,
                                                       g.equipped_gun_bool);
    }

    // Builds a weapon whose labels and buttons agree with its ownership: an owned one shows the
    // equip button and has its upgrades enabled, one for sale shows the buy button and has them
    // disabled.
    Guns gun(const char* name, int price, int bullets, int clip, int damage, bool owned) {
        Guns g;
        g.Gun = GameObject::create(name);
        g.gun_prize = price;
        g.total_bullets = bullets;
        g.clip_size = clip;
        g.damage = damage;
        g.equipped_gun_bool = owned;
        // The loop runs over pointers to the weapon's own references, so each label is stored in
        // the weapon itself and gets its own text object.
        for (engine::Ref<engine::Text>* t :
             {&g.gun_price_text, &g.gun_damage_text_store, &g.gun_max_damage_text_store,
              &g.damage_increment_cost_text_store, &g.gun_clipsize_text_store,
              &g.gun_max_clipsize_text_store, &g.clipsize_increment_cost_text_store,
              &g.gun_bullets_text_store, &g.bullets_increment_cost_text_store,
              &g.gun_range_text_store, &g.gun_max_range_text_store,
              &g.range_increment_cost_text_store})
            *t = make<engine::Text>("label");
        for (engine::Ref<engine::Button>* b : {&g.damage_increment_btn, &g.clipsize_increment_btn,
                                               &g.bullets_increment_btn, &g.range_increment_btn}) {
            *b = make<engine::Button>("upgrade");
            (*b)->set_interactable(owned);
        }
        g.buy_btn = make<engine::Button>("buy");
        g.buy_btn->game_object()->set_active(!owned);
        g.Eqp_btn = GameObject::create("equip");
        g.Eqp_btn->set_active(owned);
        return g;
    }

    // Gives the store operations the concerns held by this fixture. What an operation changes can
    // then be read from the fixture's members after the call.
    Store_Parts parts() { return Store_Parts{firearms, records, melee, health, movement, aiming}; }
    Guns& pistol() { return firearms.guns[0]; }
    Guns& rifle() { return firearms.guns[1]; }
    // Money is kept in the settings store under the score key, not in the store concern, so tests
    // set and read it there.
    static void set_money(int n) { Save_Playerpref::Save_int(Enum_save_var::score, n); }
    static int money() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
    // A missing record reads as a default object instead of failing here, so a test sees it as
    // wrong values.
    static serialized_objects record(const char* name) {
        return records::read_weapon_record(name).value_or(serialized_objects{});
    }
    // False means either a hidden icon or no icon of that name, so a check for false is meaningful
    // only for the four names made in the constructor.
    bool icon_shown(const char* name) const {
        for (const auto& i : store.instant_selection_icons)
            if (i->name() == name) return i->active_self();
        return false;
    }
    Hero_Firearms firearms;
    Hero_Records records;
    Hero_Melee melee;
    Hero_Health health;
    Hero_Movement movement;
    Hero_Aiming aiming;
    Hero_Store store;
};

}  // namespace

TEST_F(StoreOpsTest, BuyingWithExactlyThePriceOwnsSelectsAndRecordsTheWeapon) {
    // Exactly the price, to pin that the comparison includes equality: 15000 - 15000 leaves 0 and
    // the purchase goes through.
    set_money(15000);
    // Melee is switched on first so that the check below shows the purchase turning it off.
    melee.melee_attack = true;
    store.Buy("Rifle", parts());

    EXPECT_EQ(money(), 0);
    EXPECT_TRUE(rifle().equipped_gun_bool);
    EXPECT_EQ(firearms.gun_name_selected, "Rifle");
    EXPECT_TRUE(firearms.equipped_selected);
    EXPECT_FALSE(melee.melee_attack);
    // Selecting fills a clip from the ammunition: 30 of the rifle's 120 bullets go into the clip
    // and 90 stay in reserve.
    EXPECT_EQ(firearms.bullets_in_clip, 30);
    EXPECT_EQ(firearms.total_bullets_selected, 90);
    EXPECT_TRUE(rifle().Gun->active_self());
    EXPECT_EQ(firearms.Gun_Selected.get(), rifle().Gun.get());
    EXPECT_FALSE(pistol().Gun->active_self());
    EXPECT_FALSE(rifle().buy_btn->game_object()->active_self());
    EXPECT_TRUE(rifle().Eqp_btn->active_self());
    EXPECT_TRUE(rifle().damage_increment_btn->interactable);
    EXPECT_TRUE(rifle().range_increment_btn->interactable);
    EXPECT_TRUE(firearms.bullets_counter_object->active_self());
    EXPECT_EQ(firearms.bullets_in_clip_remain->text, "30");
    EXPECT_EQ(firearms.total_bullets->text, " / 90");
    EXPECT_TRUE(icon_shown("Rifle"));
    EXPECT_FALSE(icon_shown("Pistol"));
    const serialized_objects r = record("Rifle");
    EXPECT_TRUE(r.equipped_or_not);
    EXPECT_EQ(r.total_bullets_data, 90) << "written from the selection: the reserve after the clip";
    EXPECT_FALSE(engine::log::contains("Not enough cash"));
}

TEST_F(StoreOpsTest, AFailedBuyLogsHidesEveryOtherModelAndKeepsTheSelection) {
    // The pistol is selected first, so there is both a selection to keep and a visible model to
    // hide when the purchase fails.
    store.Equipped("Pistol", parts());
    // One below the price of 15000, the largest amount that must still be refused.
    set_money(14999);
    // Cleared so that the message found below can only come from this purchase.
    engine::log::clear();
    store.Buy("Rifle", parts());

    EXPECT_TRUE(engine::log::contains("Not enough cash"));
    EXPECT_EQ(money(), 14999);
    EXPECT_FALSE(rifle().equipped_gun_bool);
    EXPECT_FALSE(record("Rifle").equipped_or_not);
    EXPECT_EQ(firearms.gun_name_selected, "Pistol") << "the selection stays";
    EXPECT_FALSE(pistol().Gun->active_self()) << "but the selected weapon's model is hidden";
    EXPECT_TRUE(rifle().buy_btn->game_object()->active_self());
    EXPECT_FALSE(rifle().damage_increment_btn->interactable);

    store.Buy("Bazooka", parts());
    EXPECT_FALSE(rifle().Gun->active_self()) << "an unknown name hides every model";
    EXPECT_EQ(money(), 14999);
}

TEST_F(StoreOpsTest, BuyingAnOwnedWeaponAgainChargesNothingAndEquipsIt) {
    set_money(40000);
    store.Buy("Rifle", parts());
    ASSERT_EQ(money(), 25000);
    // Switching to the pistol and draining its clip to 4 makes the second purchase visible: the
    // selection has to change back and the clip has to be filled again.
    store.Equipped("Pistol", parts());
    firearms.bullets_in_clip = 4;

    store.Buy("Rifle", parts());
    EXPECT_EQ(money(), 25000);
    EXPECT_EQ(firearms.gun_name_selected, "Rifle");
    EXPECT_EQ(firearms.bullets_in_clip, 30) << "equipped as from the market: a fresh clip";
    EXPECT_TRUE(rifle().Gun->active_self());
    EXPECT_FALSE(pistol().Gun->active_self());
}

// One body checks the four upgrades through member pointers: each case names the operation, the
// weapon field it raises, its label and the record field that must follow. The same steps then run
// for all: not owned, too poor, and three presses with plenty of money.
TEST_F(StoreOpsTest, UpgradesStepUpToTheirCapsChargeLabelAndRecord) {
    using Op = void (Hero_Store::*)(const std::string&, const Store_Parts&);
    struct Case {
        const char* what;
        Op op;
        std::int32_t Guns::*value;
        int cost;
        engine::Ref<engine::Text> Guns::*label;
        const char* label_after_first;
        int after_three_presses;
        // Presses that raised the value and were paid for. Damage goes 35, 40, 45 and the third
        // press meets the cap, so two are charged.
        int presses_charged;  // the others met the cap
        std::int32_t serialized_objects::*stored;
    };
    const Case cases[] = {
        {"damage", &Hero_Store::damage_increment_store, &Guns::damage, 700,
         &Guns::gun_damage_text_store, "Damage : 40", 45, 2, &serialized_objects::damage_data},
        {"clip", &Hero_Store::clipsize_increment_store, &Guns::clip_size, 800,
         &Guns::gun_clipsize_text_store, "ClipSize : 35 Bullets", 40, 2,
         &serialized_objects::clip_size_data},
        {"range", &Hero_Store::gunrange_increment_store, &Guns::gun_Range, 600,
         &Guns::gun_range_text_store, "Range : 100", 100, 1, &serialized_objects::gun_range_data},
        {"bullets, no cap", &Hero_Store::bullets_increment_store, &Guns::total_bullets, 400,
         &Guns::gun_bullets_text_store, "Bullets : 180", 300, 3,
         &serialized_objects::total_bullets_data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guns& r = rifle();
        // Kept so the end of the loop can put the rifle back, because the cases share this one
        // weapon.
        const int start = r.*c.value;
        set_money(5000);
        (store.*c.op)("Rifle", parts());
        EXPECT_EQ(r.*c.value, start) << "not owned: nothing";
        EXPECT_EQ(money(), 5000);

        r.equipped_gun_bool = true;
        // One short of the cost on a weapon that is now owned, so money is the only reason left to
        // refuse.
        set_money(c.cost - 1);
        (store.*c.op)("Rifle", parts());
        EXPECT_EQ(r.*c.value, start) << "too little money: nothing";

        // Ten times the cost covers three presses easily, so a refusal from here on can only come
        // from the cap.
        set_money(10 * c.cost);
        (store.*c.op)("Rifle", parts());
        EXPECT_EQ((r.*c.label)->text, c.label_after_first);
        (store.*c.op)("Rifle", parts());
        (store.*c.op)("Rifle", parts());
        EXPECT_EQ(r.*c.value, c.after_three_presses);
        // A press at the cap must be free. For damage, 7000 less two charges of 700 leaves 5600;
        // for bullets, 4000 less three of 400 leaves 2800.
        EXPECT_EQ(money(), (10 - c.presses_charged) * c.cost);
        EXPECT_EQ(record("Rifle").*c.stored, c.after_three_presses);
        EXPECT_TRUE(record("Rifle").equipped_or_not);
        // The next case starts with the not-owned check and counts from the original value, so
        // both are undone here.
        r.*c.value = start;
        r.equipped_gun_bool = false;
    }
}

TEST_F(StoreOpsTest, AnUpgradedDamageReachesTheShotsOnlyWhenTheWeaponIsSelectedAgain) {
    set_money(100000);
    // Buying also selects, which copies damage 35 and range 90 into the values the shots use. The
    // upgrades that follow change the weapon and leave these copies alone.
    store.Buy("Rifle", parts());
    store.damage_increment_store("Rifle", parts());
    store.gunrange_increment_store("Rifle", parts());
    EXPECT_EQ(rifle().damage, 40);
    EXPECT_EQ(firearms.damage_selected, 35);
    EXPECT_EQ(firearms.range_selected, 90);
    // Selecting the weapon again, even though it is already in hand, takes a new copy of its
    // values.
    store.Equipped("Rifle", parts());
    EXPECT_EQ(firearms.damage_selected, 40);
    EXPECT_EQ(firearms.range_selected, 100);
}

TEST_F(StoreOpsTest, AmmunitionUpgradesRefillOnlyTheSelectedWeaponsClip) {
    set_money(100000);
    store.Buy("Rifle", parts());
    store.Equipped("Pistol", parts());
    // The clip is changed behind the counter's back, so the label still reads 12 while the clip
    // holds 5. If the rifle's upgrades refilled or redrew the pistol's ammunition, one of the two
    // would change.
    firearms.bullets_in_clip = 5;
    const serialized_objects pistol_before = record("Pistol");

    // Another weapon's upgrade: the selected pistol's clip, counter and record stay.
    store.clipsize_increment_store("Rifle", parts());
    store.bullets_increment_store("Rifle", parts());
    EXPECT_EQ(rifle().clip_size, 35);
    EXPECT_EQ(rifle().total_bullets, 180);
    EXPECT_EQ(firearms.bullets_in_clip, 5);
    // The pistol was equipped with a clip of 12 out of 60, which leaves 48 in reserve.
    EXPECT_EQ(firearms.total_bullets_selected, 48);
    EXPECT_EQ(firearms.bullets_in_clip_remain->text, "12");
    EXPECT_EQ(record("Pistol"), pistol_before);
    EXPECT_EQ(record("Rifle").clip_size_data, 35);
    EXPECT_EQ(record("Rifle").total_bullets_data, 180);

    // The selected weapon's own upgrade: a fresh clip of the new size from its reserve.
    store.Equipped("Rifle", parts());
    // Nearly empty, so a refill by the upgrade stands out.
    firearms.bullets_in_clip = 2;
    store.clipsize_increment_store("Rifle", parts());
    EXPECT_EQ(firearms.bullets_in_clip, 40);
    // The clip comes out of the whole ammunition again, not out of the old reserve: 180 - 40 =
    // 140. Equipping with the earlier clip size had left 180 - 35 = 145.
    EXPECT_EQ(firearms.total_bullets_selected, 140);
    EXPECT_EQ(firearms.bullets_in_clip_remain->text, "40");
    EXPECT_EQ(record("Rifle").clip_size_data, 40);
}

TEST_F(StoreOpsTest, QuickSelectionSlowsTimeAndKeepsTheClipOfTheLastWeapon) {
    set_money(15000);
    // Set before the purchase, which fills the clip to this size. It also differs from the
    // pistol's 12, so the clip carried over later cannot be mistaken for a fresh one.
    rifle().clip_size = 10;
    store.Buy("Rifle", parts());
    store.instant_action_gun_combo_panel = GameObject::create("panel");
    store.instant_action_gun_combo_panel->set_active(false);
    // The buttons stand in the same order as the weapons, pistol then rifle, and start disabled so
    // that opening the panel has to enable the right one.
    for (const char* n : {"btn_pistol", "btn_rifle"}) {
        store.instant_gun_buttons.emplace_back(make<engine::Button>(n));
        store.instant_gun_buttons.back()->set_interactable(false);
    }
    pistol().equipped_gun_bool = false;  // a weapon not owned keeps its button off
    store.Combo_2_instant_btn = make<engine::Button>("combo2");
    store.Combo_2_instant_btn->set_interactable(false);
    store.Combo_3_instant_btn = make<engine::Button>("combo3");
    store.Combo_3_instant_btn->set_interactable(false);
    // Only combo 3 is stored as owned, so its button must come on while the one for combo 2 stays
    // off.
    Save_Playerpref::Save_string("Combo3", "Combo3");

    store.Instant_action(parts());
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.002f);
    EXPECT_TRUE(store.instant_action_gun_combo_panel->active_self());
    EXPECT_FALSE(store.instant_gun_buttons[0]->interactable);
    EXPECT_TRUE(store.instant_gun_buttons[1]->interactable);
    EXPECT_FALSE(store.Combo_2_instant_btn->interactable);
    EXPECT_TRUE(store.Combo_3_instant_btn->interactable);

    // Owned again for the second half, which picks the pistol from the panel.
    pistol().equipped_gun_bool = true;
    ASSERT_EQ(firearms.bullets_in_clip, 10);
    firearms.bullets_in_clip -= 7;  // seven shots fired
    store.Equipped_guns_for_instant_action("Pistol", parts());
    EXPECT_EQ(firearms.gun_name_selected, "Pistol");
    EXPECT_EQ(firearms.bullets_in_clip, 3) << "no fresh clip";
    // Unlike the market's equip, which would give 12 in the clip and 48 in reserve, the quick
    // selection takes no clip out of the 60. The 3 rounds left from the rifle simply stay loaded.
    EXPECT_EQ(firearms.total_bullets_selected, 60) << "the whole ammunition is the reserve";
    EXPECT_EQ(firearms.total_bullets->text, " / 60");
    EXPECT_TRUE(icon_shown("Pistol"));
    EXPECT_FALSE(icon_shown("Rifle"));
    EXPECT_FALSE(rifle().Gun->active_self());
    EXPECT_EQ(record("Pistol").total_bullets_data, 60);
    // Picking a weapon ends the slow motion and restores both time values together, so physics
    // returns to its normal step.
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.02f);
    EXPECT_FALSE(store.instant_action_gun_combo_panel->active_self());
}

TEST_F(StoreOpsTest, CombosNeedTheirPriceWithoutTakingItAndSelectingOneDisarms) {
    store.price_combo_2 = 25000;
    store.buy_combo2_btn = GameObject::create("buy2");
    store.Equipped_combo2_btn = GameObject::create("eq2");
    store.Equipped_combo2_btn->set_active(false);
    // A weapon in hand is needed here, so that the refused purchase has a selection to keep and
    // the accepted one has something to disarm.
    store.Equipped("Pistol", parts());

    // One short of the combo's price of 25000: nothing may be stored and the pistol has to stay
    // selected.
    set_money(24999);
    store.fight_combo2_Buy(parts());
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Combo2"), "");
    EXPECT_EQ(firearms.gun_name_selected, "Pistol");

    set_money(30000);
    store.fight_combo2_Buy(parts());
    EXPECT_EQ(money(), 30000) << "required, not deducted";
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Combo2"), "Combo2");
    EXPECT_FALSE(store.buy_combo2_btn->active_self());
    EXPECT_TRUE(store.Equipped_combo2_btn->active_self());
    EXPECT_TRUE(firearms.gun_name_selected.empty());
    EXPECT_FALSE(pistol().Gun->active_self());
    EXPECT_TRUE(melee.melee_attack);
    EXPECT_EQ(melee.melee_combo_selected, Melee_Combos_Selection::melee_combo2);
    // The HUD says so: the combo's icon instead of the pistol's, and no ammunition counter.
    EXPECT_TRUE(icon_shown("Combo2"));
    EXPECT_FALSE(icon_shown("Pistol"));
    EXPECT_FALSE(firearms.bullets_counter_object->active_self());

    // Combo 1 is the eye laser; its icon replaces the weapon's and the counter goes.
    store.Equipped("Pistol", parts());
    // Index 2 is the combo 1 icon, following the order in which the fixture adds them.
    GameObject* laser_icon = store.instant_selection_icons[2].get();
    store.fight_combo1_Equipped(laser_icon, parts());
    EXPECT_EQ(melee.melee_combo_selected, Melee_Combos_Selection::melee_combo1);
    EXPECT_TRUE(firearms.gun_name_selected.empty());
    EXPECT_TRUE(laser_icon->active_self());
    EXPECT_FALSE(icon_shown("Pistol"));
    EXPECT_FALSE(firearms.bullets_counter_object->active_self());

    // No icon is passed and combo 3 was never bought. The call has to cope with the null and still
    // store the combo's name, which is the mark of ownership that start-up looks for.
    store.fight_combo3_Equipped(nullptr, parts());
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Combo3"), "Combo3") << "selecting marks it owned";
}

TEST_F(StoreOpsTest, OutfitsAreBoughtOnceThenWornFreeAndPreviewedOnTheMarketFigure) {
    store.Player_render = make<engine::MeshRenderer>("body");
    store.Player_clone_render_market = make<engine::MeshRenderer>("figure");
    store.clothes_system = {{"outfit_shadow", 20000, GameObject::create("buy"),
                             GameObject::create("worn")}};
    store.clothes_system[0].equipped_btn->set_active(false);

    // The preview touches the market figure alone. The hero's own body and the stored choice of
    // outfit are checked to be unchanged.
    store.just_show_reel_on_player("outfit_shadow");
    EXPECT_EQ(store.Player_clone_render_market->material.main_texture_name(), "outfit_shadow");
    EXPECT_EQ(store.Player_render->material.main_texture_name(), "");
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Clothes_save"), "") << "a preview stores nothing";

    // One below the price of 20000, so the outfit is neither worn nor charged.
    set_money(19999);
    store.change_material_texture("outfit_shadow", parts());
    EXPECT_EQ(store.Player_render->material.main_texture_name(), "");
    EXPECT_EQ(money(), 19999);

    // Enough money this time: 25000 - 20000 leaves 5000. The purchase stores two things, the
    // outfit as owned under its own name and as the one now worn.
    set_money(25000);
    store.change_material_texture("outfit_shadow", parts());
    EXPECT_EQ(store.Player_render->material.main_texture_name(), "outfit_shadow");
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Clothes_save"), "outfit_shadow");
    EXPECT_EQ(Save_Playerpref::Get_Save_string("outfit_shadow"), "outfit_shadow");
    EXPECT_EQ(money(), 5000);
    EXPECT_FALSE(store.clothes_system[0].buy_button->active_self());
    EXPECT_TRUE(store.clothes_system[0].equipped_btn->active_self());

    // The stored choice and the market figure are moved to another outfit first, otherwise wearing
    // the owned one again would change nothing that could be checked.
    Save_Playerpref::Save_string("Clothes_save", "outfit_classic");
    store.Player_clone_render_market->material.set_main_texture("outfit_classic");
    store.change_material_texture("outfit_shadow", parts());
    EXPECT_EQ(money(), 5000) << "owned: worn for nothing";
    EXPECT_EQ(Save_Playerpref::Get_Save_string("Clothes_save"), "outfit_shadow");
    EXPECT_EQ(store.Player_clone_render_market->material.main_texture_name(), "outfit_shadow");
}

TEST_F(StoreOpsTest, HealthAndStaminaUpgradesDoubleTheirPriceUpToTheLargestValue) {
    store.buy_price_health_storething = 500;
    store.player_health_increment_storething = 10;
    store.show_price_btn_health_text = make<engine::Text>("price");
    health.default_saved_health = 100;
    // Health starts well below its maximum, so the rise to 130 shows that an upgrade heals fully
    // and does not just add its 10 points.
    health.player_health = 37;
    health.total_health_text_show = make<engine::Text>("health");
    // Exactly the sum of the first three prices. Three upgrades pass and raise the maximum by 3 *
    // 10, from 100 to 130; the fourth finds no money and changes neither price nor health.
    set_money(3500);
    for (int i = 0; i < 4; ++i) store.health_increment_functionality(parts());
    EXPECT_EQ(money(), 0) << "500 + 1000 + 2000; the fourth (4000) is refused";
    EXPECT_EQ(store.buy_price_health_storething, 4000);
    EXPECT_EQ(Save_Playerpref::Get_Save_int("health_inc_price"), 4000);
    EXPECT_EQ(store.show_price_btn_health_text->text, "4000");
    EXPECT_EQ(health.default_saved_health, 130);
    EXPECT_FLOAT_EQ(health.player_health, 130) << "a full heal";
    EXPECT_EQ(Save_Playerpref::Get_Save_int("health"), 130);
    EXPECT_EQ(health.total_health_text_show->text, "130%");

    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Doubling 1500000000 gives 3000000000, which does not fit in 32 signed bits (largest value
    // 2147483647). The price has to stop at that limit instead of wrapping to a negative number.
    store.buy_price_stamina_storething = 1500000000;
    store.player_stamina_increment_storething = 10;
    movement.default_saved_stamina = 100;
    for (int i = 0; i < 2; ++i) {
        // Refilled on each pass because the first purchase has already taken 1500000000. The
        // second costs the largest value itself, so it needs every unit, and the price then stays
        // where it is.
        set_money(kMax);
        store.stamina_increment_functionality(parts());
        EXPECT_EQ(store.buy_price_stamina_storething, kMax);
        EXPECT_EQ(Save_Playerpref::Get_Save_int("stamina_inc_price"), kMax);
    }
    EXPECT_EQ(movement.default_saved_stamina, 120);
    EXPECT_FLOAT_EQ(movement.player_stamina, 120);
    EXPECT_EQ(Save_Playerpref::Get_Save_int("stamina"), 120);
}

TEST_F(StoreOpsTest, LoadingARecordWritesTheWeaponsLabels) {
    // Bullets, clip size, damage, range and ownership all differ from the fixture's rifle, so
    // these labels can only be right if they were written from the loaded record. The upgrade
    // costs and caps are not passed to the record and come from the weapon itself.
    records::save_weapon_record("Rifle", 15000, 180, 35, 45, 100, true);
    records.Load("Rifle", firearms.guns);
    const Guns& r = rifle();
    EXPECT_EQ(r.gun_price_text->text, "15000$");
    EXPECT_EQ(r.gun_damage_text_store->text, "Damage : 45");
    EXPECT_EQ(r.damage_increment_cost_text_store->text, "+700$");
    EXPECT_EQ(r.gun_max_damage_text_store->text, "(Max : 45)");
    EXPECT_EQ(r.gun_clipsize_text_store->text, "ClipSize : 35 Bullets");
    EXPECT_EQ(r.clipsize_increment_cost_text_store->text, "+800$");
    EXPECT_EQ(r.gun_max_clipsize_text_store->text, "(Max : 40)");
    EXPECT_EQ(r.gun_bullets_text_store->text, "Bullets : 180");
    EXPECT_EQ(r.bullets_increment_cost_text_store->text, "+400$");
    EXPECT_EQ(r.gun_range_text_store->text, "Range : 100");
    EXPECT_EQ(r.range_increment_cost_text_store->text, "+600$");
    EXPECT_EQ(r.gun_max_range_text_store->text, "(Max : 100)");
    // The fixture built the rifle as not owned. The loaded ownership has to enable the upgrades
    // and swap the buy button for the equip one.
    EXPECT_TRUE(r.clipsize_increment_btn->interactable);
    EXPECT_FALSE(r.buy_btn->game_object()->active_self());
    EXPECT_TRUE(r.Eqp_btn->active_self());
}

TEST_F(StoreOpsTest, TutorialHintsMoveOnAtTheirStepsOnlyInTutorialMode) {
    auto hint = [](const char* n, bool on) {
        GameObject* g = GameObject::create(n);
        g->set_active(on);
        return g;
    };
    // Hints that should be showing at a step start on and those that follow start off, so each
    // step is seen as one going away and the next appearing.
    store.buy_gun_guidence_btn = hint("buy_hint", true);
    store.exit_market_guidence = hint("exit_hint", false);
    store.instant_selection_guidence = hint("quick_hint", true);
    store.instant_pistol_selection_guidence = hint("quick_pistol_hint", false);
    aiming.overview_joystick_guide = hint("stick_hint", false);

    store.Buy("Pistol", parts());
    EXPECT_TRUE(store.buy_gun_guidence_btn->active_self()) << "not in tutorial mode";

    Tutorial_ingame::tutorial_mode = true;
    store.Buy("Rifle", parts());
    EXPECT_TRUE(store.buy_gun_guidence_btn->active_self()) << "only the pistol's purchase";
    // The pistol is owned from the start, so pressing buy on it charges nothing, yet it still
    // moves the tutorial on to the exit hint.
    store.Buy("Pistol", parts());
    EXPECT_FALSE(store.buy_gun_guidence_btn->active_self());
    EXPECT_TRUE(store.exit_market_guidence->active_self());

    store.Instant_action(parts());
    EXPECT_FALSE(store.instant_selection_guidence->active_self());
    EXPECT_TRUE(store.instant_pistol_selection_guidence->active_self());
    // The last step hands over to another concern: the stick hint belongs to aiming, which the
    // store reaches through the parts it is given.
    store.Equipped_guns_for_instant_action("Pistol", parts());
    EXPECT_FALSE(store.instant_pistol_selection_guidence->active_self());
    EXPECT_TRUE(aiming.overview_joystick_guide->active_self());
}
