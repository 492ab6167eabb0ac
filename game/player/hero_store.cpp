/*
 * Carries out what the player buys, equips or upgrades, and puts stored purchases back on the
 * buttons at start-up. An operation usually finds its entry by name, checks the stored balance,
 * changes the entry and the hero's parts passed in for the call, then writes the result to the
 * settings or the weapon record. The settings hold the balance, so it is read again for each
 * check. Weapons and melee combos exclude each other: taking one sets the melee flag and the
 * visible models accordingly. Opening the quick panel slows time, and each choice made in it must
 * end by closing it.
 */
#include "game/player/hero_store.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/ads/ads_controller.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_firearms.h"
#include "game/player/hero_health.h"
#include "game/player/hero_melee.h"
#include "game/player/hero_movement.h"
#include "game/player/hero_records.h"
#include "game/player/ref_helpers.h"

using namespace engine;
using player_detail::is_active;
using player_detail::set_active;

namespace {

std::int32_t balance() {
    return Save_Playerpref::Get_Save_int(Enum_save_var::score);
}

// The price is taken from the stored balance and every money display refreshed.
void charge(std::int32_t price, Hero_Health& health) {
    // No check is made here, so callers compare the balance with the price first. The new balance
    // is stored before the displays are refreshed.
    Save_Playerpref::Save_int(Enum_save_var::score, balance() - price);
    health.show_score_or_money();
}

void set_text(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->set_text(text);
}

void set_interactable(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->set_interactable(on);
}

std::string gun_name(const Guns& e) {
    return e.Gun ? e.Gun->name() : std::string();
}

// The first entry with that name wins, and entries without a model are skipped. The pointer leads
// into the vector, so it holds only while the vector is not resized.
Guns* find_gun(std::vector<Guns>& guns, const std::string& name) {
    for (Guns& e : guns)
        if (e.Gun && e.Gun->name() == name) return &e;
    return nullptr;
}

std::string cost_text(std::int32_t cost) {
    return "+" + std::to_string(cost) + "$";
}

std::string max_text(std::int32_t cap) {
    return "(Max : " + std::to_string(cap) + ")";
}

void set_upgrades_interactable(Guns& e, bool on) {
    set_interactable(e.bullets_increment_btn, on);
    set_interactable(e.damage_increment_btn, on);
    set_interactable(e.clipsize_increment_btn, on);
    set_interactable(e.range_increment_btn, on);
}

// The selected weapon's record from the selection's copies.
void save_selection(Hero_Firearms& f, Hero_Records& records) {
    records.Save_ALL(f.gun_name_selected, f.gun_prize_selected, f.total_bullets_selected,
                     f.clip_size_selected, f.damage_selected, f.range_selected,
                     f.equipped_selected);
}

void save_entry(const Guns& e, Hero_Records& records) {
    records.Save_ALL(gun_name(e), e.gun_prize, e.total_bullets, e.clip_size, e.damage, e.gun_Range,
                     e.equipped_gun_bool);
}

void set_time_scale(float scale) {
    time::set_time_scale(scale);
    // The physics step shrinks with the time scale, which keeps the number of steps per real
    // second the same. At scale 0.1 a step is 0.002 game seconds, still 50 steps per real second.
    time::set_fixed_delta_time(scale * Hero_Store::kPhysicsStep);
}

// A price doubled, held at the largest int32 once doubling would pass it.
std::int32_t doubled(std::int32_t price) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Comparing with half the limit avoids overflowing in the test itself. 1073741823 still
    // doubles to 2147483646, while 1073741824 goes to the limit.
    return price > kMax / 2 ? kMax : price * 2;
}

bool owns_combo(const char* key) {
    // Ownership is stored as the key holding its own name; a different value counts as not owned.
    return Save_Playerpref::Get_Save_string(key) == key;
}

}  // namespace

void Hero_Store::load_store() {
    // Takes the price field by reference, so a stored price replaces the member that later
    // purchases read and double.
    auto price = [](const char* key, std::int32_t& value, const Ref<Text>& label) {
        const int stored = Save_Playerpref::Get_Save_int(key);
        if (stored == 0) return;
        value = stored;
        set_text(label, std::to_string(stored));
    };
    price("health_inc_price", buy_price_health_storething, show_price_btn_health_text);
    price("stamina_inc_price", buy_price_stamina_storething, show_price_btn_stamina_text);

    for (const clothes_store_system& c : clothes_system) {
        // Outfits follow the same convention as combos: the texture name stored under itself means
        // owned.
        if (Save_Playerpref::Get_Save_string(c.texture) != c.texture) continue;
        set_active(c.buy_button, false);
        set_active(c.equipped_btn, true);
    }

    const std::string worn = Save_Playerpref::Get_Save_string("Clothes_save");
    for (const std::string& tex : clothes_texture) {
        // The saved outfit is applied only if it is in the list of wearable textures; otherwise
        // the body keeps its present material.
        if (tex != worn) continue;
        if (MeshRenderer* r = Player_render.get()) r->material.set_main_texture(tex);
        break;
    }

    if (owns_combo("Combo2")) {
        set_active(buy_combo2_btn, false);
        set_active(Equipped_combo2_btn, true);
    }
    if (owns_combo("Combo3")) {
        set_active(buy_combo3_btn, false);
        set_active(Equipped_combo3_btn, true);
    }
}

void Hero_Store::refresh_weapon_labels(Guns& e) {
    set_text(e.gun_price_text, std::to_string(e.gun_prize) + "$");
    set_text(e.gun_damage_text_store, "Damage : " + std::to_string(e.damage));
    set_text(e.damage_increment_cost_text_store, cost_text(e.damage_gain_cost));
    set_text(e.gun_max_damage_text_store, max_text(e.max_damage_reach));
    set_text(e.gun_clipsize_text_store, "ClipSize : " + std::to_string(e.clip_size) + " Bullets");
    set_text(e.clipsize_increment_cost_text_store, cost_text(e.clipsize_gain_cost));
    set_text(e.gun_max_clipsize_text_store, max_text(e.max_clipsize_reach));
    set_text(e.gun_bullets_text_store, "Bullets : " + std::to_string(e.total_bullets));
    set_text(e.bullets_increment_cost_text_store, cost_text(e.bullets_gain_cost));
    set_text(e.gun_range_text_store, "Range : " + std::to_string(e.gun_Range));
    set_text(e.range_increment_cost_text_store, cost_text(e.range_gain_cost));
    set_text(e.gun_max_range_text_store, max_text(e.max_gunrange_reach));
    // Done before the early return, so that a weapon not owned has its upgrade buttons switched
    // off as well.
    set_upgrades_interactable(e, e.equipped_gun_bool);
    if (!e.equipped_gun_bool) return;  // the buy and equip buttons keep their scene state
    if (Button* b = e.buy_btn.get()) b->game_object()->set_active(false);
    set_active(e.Eqp_btn, true);
}

// ---- weapons

void Hero_Store::hide_models(const Store_Parts& p, const GameObject* keep) {
    // The kept model is merely left alone, not switched on; take_weapon does that.
    for (Guns& e : p.firearms.guns)
        if (e.Gun && e.Gun.get() != keep) e.Gun->set_active(false);
}

void Hero_Store::show_only_icon(const std::string& name) {
    // Every icon is set one way or the other, so a name that matches none of them hides them all.
    for (const GameObjectRef& icon : instant_selection_icons)
        if (GameObject* g = icon.get()) g->set_active(g->name() == name);
}

void Hero_Store::take_weapon(Guns& e, const Store_Parts& p, bool fresh_clip) {
    Hero_Firearms& f = p.firearms;
    // Selecting comes first, because the clip calculation and the callers' later save_selection
    // work on the current selection.
    f.select(e, p.animator, p.aiming);
    if (fresh_clip)
        f.bullet_clips_calculation_startup(e.total_bullets, e.clip_size, p.animator, p.records);
    f.Gun_Selected = e.Gun;
    // The model needs no null check here: callers pass entries from find_gun, which skips those
    // without one.
    e.Gun->set_active(true);
    player_detail::play_on(p.audio2, f.pickup_sound_effect);
}

void Hero_Store::Buy(const std::string& name, const Store_Parts& p) {
    if (name == "Pistol")
        player_detail::tutorial_hint_next(buy_gun_guidence_btn, exit_market_guidence);
    Hero_Firearms& f = p.firearms;
    Guns* e = find_gun(f.guns, name);
    // Owned already: the market's buy button is pressed again; equip it, charge nothing.
    if (e && e->equipped_gun_bool) {
        Equipped(name, p);
        return;
    }
    p.health.getting_score = balance();
    hide_models(p, e ? e->Gun.get() : nullptr);
    if (!e) return;
    // A balance equal to the price is enough: 500 against a price of 500 buys the weapon and
    // leaves 0.
    if (p.health.getting_score < e->gun_prize) {
        log::info("Not enough cash");
        return;
    }
    take_weapon(*e, p, true);
    p.melee.melee_attack = false;
    charge(e->gun_prize, p.health);
    if (Button* b = e->buy_btn.get()) b->game_object()->set_active(false);
    set_active(e->Eqp_btn, true);
    e->equipped_gun_bool = true;
    // save_selection writes the selection's copies, not the entry, so ownership has to be set in
    // both before the save. Otherwise the record would not show the weapon as owned at the next
    // start.
    f.equipped_selected = true;
    set_upgrades_interactable(*e, true);
    save_selection(f, p.records);
    set_active(f.bullets_counter_object, true);
    f.show_counter();
    show_only_icon(name);
}

// Charges nothing and does not test ownership; Buy sends weapons already owned here.
void Hero_Store::Equipped(const std::string& name, const Store_Parts& p) {
    Hero_Firearms& f = p.firearms;
    p.melee.melee_attack = false;
    Guns* e = find_gun(f.guns, name);
    hide_models(p, e ? e->Gun.get() : nullptr);
    if (!e) return;
    take_weapon(*e, p, true);
    // The entry's ownership is copied before saving, so equipping writes back the state the weapon
    // already had.
    f.equipped_selected = e->equipped_gun_bool;
    save_selection(f, p.records);
    set_active(f.bullets_counter_object, true);
    f.show_counter();
    show_only_icon(name);
}

// The four weapon upgrades share this path and differ in the cost field, the ammunition flag and
// the change they pass in. The change reports whether it was applied, and the charge comes after
// it, so a refused step costs nothing. With damage 95, a step of 10 and a cap of 100, the change
// returns false and neither the balance nor the record is touched.
template <class Change>
void Hero_Store::upgrade(const std::string& name, const Store_Parts& p, std::int32_t Guns::*cost,
                         bool ammunition, Change&& change) {
    Hero_Firearms& f = p.firearms;
    Guns* e = find_gun(f.guns, name);
    if (!e) return;
    const std::int32_t price = (*e).*cost;
    if (balance() < price || !e->equipped_gun_bool) return;
    if (!change(*e)) return;  // at its cap
    refresh_weapon_labels(*e);
    // Only the selected weapon's clip is refilled from its new numbers: another weapon's
    // upgrade must not hand the selected one its ammunition or write over its record.
    if (ammunition && f.gun_name_selected == name) {
        set_active(f.bullets_counter_object, true);
        set_text(f.bullets_in_clip_remain, std::to_string(e->clip_size));
        set_text(f.total_bullets, " / " + std::to_string(e->total_bullets));
        f.bullet_clips_calculation_startup(e->total_bullets, e->clip_size, p.animator, p.records);
    }
    charge(price, p.health);
    // Saved from the entry rather than the selection, since the upgraded weapon need not be the
    // selected one.
    save_entry(*e, p.records);
}

namespace {

// One step up unless it would pass the cap.
bool step_capped(std::int32_t& value, std::int32_t step, std::int32_t cap) {
    // A step may land exactly on the cap but is never shortened to fit. With a step of 10 and a
    // cap of 100, 90 becomes 100, while 95 stays 95.
    if (value + step > cap) return false;
    value += step;
    return true;
}

}  // namespace

void Hero_Store::bullets_increment_store(const std::string& name, const Store_Parts& p) {
    upgrade(name, p, &Guns::bullets_gain_cost, true, [](Guns& e) {
        e.total_bullets += e.how_much_bullets_add;  // no cap
        return true;
    });
}

void Hero_Store::damage_increment_store(const std::string& name, const Store_Parts& p) {
    upgrade(name, p, &Guns::damage_gain_cost, false, [](Guns& e) {
        return step_capped(e.damage, e.how_much_damage_add, e.max_damage_reach);
    });
}

void Hero_Store::clipsize_increment_store(const std::string& name, const Store_Parts& p) {
    // Marked as ammunition because the clip is worked out from both the total and the clip size,
    // so a new size calls for a new calculation.
    upgrade(name, p, &Guns::clipsize_gain_cost, true, [](Guns& e) {
        return step_capped(e.clip_size, e.how_much_clipsize_add, e.max_clipsize_reach);
    });
}

void Hero_Store::gunrange_increment_store(const std::string& name, const Store_Parts& p) {
    upgrade(name, p, &Guns::range_gain_cost, false, [](Guns& e) {
        return step_capped(e.gun_Range, e.how_much_range_add, e.max_gunrange_reach);
    });
}

// ---- quick selection

void Hero_Store::Instant_action(const Store_Parts& p) {
    player_detail::tutorial_hint_next(instant_selection_guidence, instant_pistol_selection_guidence);
    AdsController::Instance().ShowNativeAd();
    // Time stays slowed until cross_instant_action_panel runs, which also hides the ad shown
    // above.
    set_time_scale(kQuickSelectTimeScale);
    set_active(instant_action_gun_combo_panel, true);
    const std::vector<Guns>& guns = p.firearms.guns;
    // Weapons and buttons are paired by position, so both lists must keep the same order. The loop
    // ends with the shorter list, and surplus entries on either side are ignored.
    for (std::size_t j = 0; j < guns.size() && j < instant_gun_buttons.size(); ++j)
        if (guns[j].equipped_gun_bool) set_interactable(instant_gun_buttons[j], true);
    if (owns_combo("Combo2")) set_interactable(Combo_2_instant_btn, true);
    if (owns_combo("Combo3")) set_interactable(Combo_3_instant_btn, true);
}

void Hero_Store::Equipped_guns_for_instant_action(const std::string& name, const Store_Parts& p) {
    if (name == "Pistol")
        player_detail::tutorial_hint_next(instant_pistol_selection_guidence,
                                          p.aiming.overview_joystick_guide);
    Hero_Firearms& f = p.firearms;
    p.melee.melee_attack = false;
    Guns* e = find_gun(f.guns, name);
    hide_models(p, e ? e->Gun.get() : nullptr);
    if (e) {
        // No fresh clip: the clip keeps what the last weapon left in it, and the whole of this
        // weapon's ammunition is its reserve.
        take_weapon(*e, p, false);
        save_selection(f, p.records);
        set_active(f.bullets_counter_object, true);
        f.show_counter();
    }
    show_only_icon(name);
    // Runs even when no weapon has the name; otherwise the panel would stay open and the world
    // slow.
    cross_instant_action_panel();
}

void Hero_Store::cross_instant_action_panel() {
    // Sets normal speed outright instead of restoring an earlier scale, which also brings the
    // physics step back to 0.02 seconds.
    set_time_scale(1.0f);
    set_active(instant_action_gun_combo_panel, false);
    AdsController::Instance().HideNativeAd();
}

// ---- melee combos

void Hero_Store::select_combo(Melee_Combos_Selection combo, GameObject* icon,
                              const Store_Parts& p) {
    // An empty name stands for unarmed. It also keeps a later ammunition upgrade of a named weapon
    // from refilling the clip, as upgrade compares its name with this one.
    p.firearms.gun_name_selected.clear();
    hide_models(p, nullptr);
    p.melee.melee_attack = true;
    p.melee.melee_combo_selected = combo;
    // All icons go off before the chosen one comes on; with a null icon none is left showing.
    for (const GameObjectRef& i : instant_selection_icons) set_active(i, false);
    if (icon) icon->set_active(true);
    set_active(p.firearms.bullets_counter_object, false);
    cross_instant_action_panel();
}

void Hero_Store::fight_combo1_Equipped(GameObject* icon, const Store_Parts& p) {
    select_combo(Melee_Combos_Selection::melee_combo1, icon, p);
}

void Hero_Store::fight_combo2_Equipped(GameObject* icon, const Store_Parts& p) {
    select_combo(Melee_Combos_Selection::melee_combo2, icon, p);
    // Writes the same value that buy_combo stores, so owns_combo holds from here on.
    Save_Playerpref::Save_string("Combo2", "Combo2");
}

void Hero_Store::fight_combo3_Equipped(GameObject* icon, const Store_Parts& p) {
    select_combo(Melee_Combos_Selection::melee_combo3, icon, p);
    Save_Playerpref::Save_string("Combo3", "Combo3");
}

// Does the unarming of select_combo but leaves the quick panel and the time scale alone. Nothing
// changes unless the balance reaches the price.
void Hero_Store::buy_combo(Melee_Combos_Selection combo, const char* key, std::int32_t price,
                           const GameObjectRef& buy_btn, const GameObjectRef& equipped_btn,
                           const Store_Parts& p) {
    p.health.getting_score = balance();
    if (p.health.getting_score < price) return;
    p.firearms.gun_name_selected.clear();
    hide_models(p, nullptr);
    p.melee.melee_attack = true;
    p.melee.melee_combo_selected = combo;
    set_active(buy_btn, false);
    set_active(equipped_btn, true);
    // The key stored under itself is what load_store and Instant_action look for, so the combo
    // stays available after a restart.
    Save_Playerpref::Save_string(key, key);
    // The price is required, not taken: the balance stays as it is.
    // The hero now fights with the combo, so the HUD shows its icon (named like the key) and
    // no weapon's ammunition, as choosing it in the quick panel does.
    show_only_icon(key);
    set_active(p.firearms.bullets_counter_object, false);
}

void Hero_Store::fight_combo2_Buy(const Store_Parts& p) {
    buy_combo(Melee_Combos_Selection::melee_combo2, "Combo2", price_combo_2, buy_combo2_btn,
              Equipped_combo2_btn, p);
}

void Hero_Store::fight_combo3_Buy(const Store_Parts& p) {
    buy_combo(Melee_Combos_Selection::melee_combo3, "Combo3", price_combo_3, buy_combo3_btn,
              Equipped_combo3_btn, p);
}

// ---- wardrobe

void Hero_Store::just_show_reel_on_player(const std::string& texture) {
    // A preview on the market's figure alone: nothing is charged or saved, and a texture that is
    // not in the wardrobe is ignored.
    for (const clothes_store_system& c : clothes_system)
        if (c.texture == texture)
            if (MeshRenderer* r = Player_clone_render_market.get())
                r->material.set_main_texture(texture);
}

// An owned outfit is put on free of charge; one not owned is bought if the balance covers it, and
// otherwise nothing is changed on the hero or in the settings. With 500 in the balance and a price
// of 300, the outfit is stored as both worn and owned and 200 remains.
void Hero_Store::change_material_texture(const std::string& texture, const Store_Parts& p) {
    p.health.getting_score = balance();
    for (const clothes_store_system& c : clothes_system) {
        if (c.texture != texture) continue;
        if (Save_Playerpref::Get_Save_string(texture) == texture) {
            Save_Playerpref::Save_string("Clothes_save", texture);
            if (MeshRenderer* r = Player_render.get()) r->material.set_main_texture(texture);
            if (MeshRenderer* r = Player_clone_render_market.get())
                r->material.set_main_texture(texture);
        } else if (p.health.getting_score >= c.amount_to_buy_this_dress) {
            if (MeshRenderer* r = Player_render.get()) r->material.set_main_texture(texture);
            Save_Playerpref::Save_string("Clothes_save", texture);
            Save_Playerpref::Save_string(texture, texture);
            charge(c.amount_to_buy_this_dress, p.health);
            set_active(c.buy_button, false);
            set_active(c.equipped_btn, true);
        }
        // The first entry with this texture settles the matter; later duplicates are not
        // considered.
        return;
    }
}

// ---- health and stamina

namespace {

// One of the two bar upgrades: pays the price, raises the stored maximum by `step` and fills the
// bar to it, then doubles the price; every value is written at once.
struct BarUpgrade {
    // The references lead to the store's and the hero's own fields, so the purchase changes them
    // in place. The struct is built for a single call and must not outlive those fields.
    std::int32_t& price;
    std::int32_t step;
    std::int32_t& maximum;
    float& value;
    const Ref<Text>& maximum_text;
    const Ref<Text>& price_text;
    const char* maximum_key;
    const char* price_key;
};

// The old price is charged before it is doubled. With a balance of 1000, a price of 400, a maximum
// of 100 and a step of 20, the balance falls to 600, the maximum and the bar become 120, and the
// price rises to 800. A second press is then refused, as 600 is below 800.
void buy_bar_upgrade(const BarUpgrade& u, Hero_Health& health) {
    if (balance() < u.price) return;
    charge(u.price, health);
    u.maximum += u.step;
    u.value = static_cast<float>(u.maximum);
    set_text(u.maximum_text, std::to_string(u.maximum) + "%");
    Save_Playerpref::Save_int(u.maximum_key, u.maximum);
    u.price = doubled(u.price);
    // Stored under the key load_store reads, so the raised price still applies after a restart.
    Save_Playerpref::Save_int(u.price_key, u.price);
    set_text(u.price_text, std::to_string(u.price));
    health.show_score_or_money();
}

}  // namespace

void Hero_Store::health_increment_functionality(const Store_Parts& p) {
    Hero_Health& h = p.health;
    buy_bar_upgrade({buy_price_health_storething, player_health_increment_storething, h.default_saved_health,
                     h.player_health, h.total_health_text_show, show_price_btn_health_text, "health",
                     "health_inc_price"},
                    h);
}

void Hero_Store::stamina_increment_functionality(const Store_Parts& p) {
    Hero_Movement& m = p.movement;
    // Same purchase with the stamina fields; the health part is still passed, because it refreshes
    // the money displays.
    buy_bar_upgrade({buy_price_stamina_storething, player_stamina_increment_storething, m.default_saved_stamina,
                     m.player_stamina, m.total_stamina_text_show, show_price_btn_stamina_text, "stamina",
                     "stamina_inc_price"},
                    p.health);
}

void Hero_Store::click_sound(int which, AudioSource* audio) const {
    const Ref<AudioClip>* clips[] = {&button_sound_1, &button_sound_2, &button_sound_3};
    // Checked before the array is indexed: 1 to 3 map to positions 0 to 2, and other numbers play
    // nothing.
    if (which < 1 || which > 3) return;
    player_detail::play_on(audio, *clips[which - 1]);
}
