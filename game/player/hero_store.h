#pragma once
// The hero's store, wardrobe and quick selection: the market's weapon purchases, selections
// and the four upgrades with their labels, melee combos 2 and 3, outfits, the health and
// stamina upgrades whose prices double, and the quick-selection panel that slows the world to
// a tenth while it is open. Every purchase checks and charges the money balance and writes
// what changed at once (weapon records, settings).
//
// Three rules go beyond the plain steps: buying a weapon that is already owned charges nothing
// and equips it (the market's buy button can be pressed again); the ammunition and clip
// upgrades of a weapon that is not the selected one leave the selected weapon's clip, counter
// and record alone; a doubled upgrade price stops at the largest int32 instead of overflowing.
// Combos 2 and 3 need their price in the balance but do not take it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/foundation/vocabulary.h"

struct Guns;
class Hero_Aiming;
class Hero_Firearms;
class Hero_Health;
class Hero_Melee;
class Hero_Movement;
class Hero_Records;

// One outfit of the wardrobe. The texture's name is the outfit's identity and settings key.
struct clothes_store_system {
    std::string texture;  // texture registry name
    std::int32_t amount_to_buy_this_dress = 0;
    engine::Ref<engine::GameObject> buy_button;
    engine::Ref<engine::GameObject> equipped_btn;
    void visit_refs(const engine::RefVisitor& v) {
        v(buy_button);
        v(equipped_btn);
    }
};

// The hero's other concerns and parts a store operation reaches, for one call: references and
// raw pointers that live no longer than the call. Any of the engine parts may be missing.
struct Store_Parts {
    Hero_Firearms& firearms;
    Hero_Records& records;
    Hero_Melee& melee;
    Hero_Health& health;
    Hero_Movement& movement;
    Hero_Aiming& aiming;
    engine::Animator* animator = nullptr;
    engine::AudioSource* audio = nullptr;   // audio_source: button clicks
    engine::AudioSource* audio2 = nullptr;  // audio_source2: the pickup sound
};

class Hero_Store {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static constexpr float kQuickSelectTimeScale = 0.1f;
    static constexpr float kPhysicsStep = 0.02f;  // seconds at time scale 1

    std::vector<std::string> clothes_texture;          // scene: wearable outfit textures
    std::vector<clothes_store_system> clothes_system;  // scene
    engine::Ref<engine::MeshRenderer> Player_render;   // scene: body; main texture = outfit
    engine::Ref<engine::MeshRenderer> Player_clone_render_market;  // scene: the market's figure
    GameObjectRef buy_gun_guidence_btn, exit_market_guidence, instant_pistol_selection_guidence,
        instant_selection_guidence;                         // scene: tutorial hints
    std::int32_t player_stamina_increment_storething = 0;   // scene
    std::int32_t buy_price_stamina_storething = 0;          // scene; "stamina_inc_price"
    engine::Ref<engine::Text> show_price_btn_stamina_text;  // scene
    std::int32_t player_health_increment_storething = 0;    // scene
    std::int32_t buy_price_health_storething = 0;           // scene; "health_inc_price"
    engine::Ref<engine::Text> show_price_btn_health_text;   // scene
    GameObjectRef instant_action_gun_combo_panel;           // scene
    engine::Ref<engine::Button> Combo_2_instant_btn, Combo_3_instant_btn;  // scene
    std::vector<GameObjectRef> instant_selection_icons;  // scene: HUD icons named like the choice
    std::vector<engine::Ref<engine::Button>> instant_gun_buttons;  // scene, in `guns` order
    std::int32_t price_combo_2 = 0, price_combo_3 = 0;             // scene
    GameObjectRef buy_combo2_btn, Equipped_combo2_btn, buy_combo3_btn, Equipped_combo3_btn;
    engine::Ref<engine::AudioClip> button_sound_1, button_sound_2, button_sound_3;  // scene

    // Start-up: stored upgrade prices, owned outfits' buttons, the worn outfit and owned
    // combos' buttons. A price read as 0 keeps the scene's.
    void load_store();

    // A weapon's market labels from its values, and its buttons by ownership: owned, the four
    // upgrades usable, buy hidden and equip shown; not owned, the upgrades unusable.
    static void refresh_weapon_labels(Guns& e);

    // ---- weapons (the argument is the weapon's Gun object name)
    void Buy(const std::string& name, const Store_Parts& p);
    void Equipped(const std::string& name, const Store_Parts& p);
    void bullets_increment_store(const std::string& name, const Store_Parts& p);
    void damage_increment_store(const std::string& name, const Store_Parts& p);
    void clipsize_increment_store(const std::string& name, const Store_Parts& p);
    void gunrange_increment_store(const std::string& name, const Store_Parts& p);

    // ---- quick selection
    void Instant_action(const Store_Parts& p);
    void Equipped_guns_for_instant_action(const std::string& name, const Store_Parts& p);
    void cross_instant_action_panel();

    // ---- melee combos (the argument is the HUD icon to show)
    void fight_combo1_Equipped(engine::GameObject* icon, const Store_Parts& p);
    void fight_combo2_Equipped(engine::GameObject* icon, const Store_Parts& p);
    void fight_combo3_Equipped(engine::GameObject* icon, const Store_Parts& p);
    void fight_combo2_Buy(const Store_Parts& p);
    void fight_combo3_Buy(const Store_Parts& p);

    // ---- wardrobe (the argument is the outfit's texture name)
    void just_show_reel_on_player(const std::string& texture);
    void change_material_texture(const std::string& texture, const Store_Parts& p);

    // ---- health and stamina
    void health_increment_functionality(const Store_Parts& p);
    void stamina_increment_functionality(const Store_Parts& p);

    void click_sound(int which, engine::AudioSource* audio) const;  // 1 to 3

    // The quick-selection button shows the icon named `name` (a weapon's or Combo1 to Combo3)
    // and no other.
    void show_only_icon(const std::string& name);

  private:
    // The weapon's bool and model, its fresh clip and the HUD counter; what Buy and Equipped
    // share. `fresh_clip` is false for the quick selection, which keeps the clip as it is.
    void take_weapon(Guns& e, const Store_Parts& p, bool fresh_clip);
    // Every weapon model but `keep` hidden (all of them for nullptr).
    void hide_models(const Store_Parts& p, const engine::GameObject* keep);
    // Unarmed with a melee combo: models hidden, the icon shown, the counter hidden.
    void select_combo(Melee_Combos_Selection combo, engine::GameObject* icon, const Store_Parts& p);
    // A combo bought: unarmed with it, its buttons swapped and its ownership stored.
    void buy_combo(Melee_Combos_Selection combo, const char* key, std::int32_t price, const GameObjectRef& buy_btn,
                   const GameObjectRef& equipped_btn, const Store_Parts& p);
    // One weapon upgrade by the table's rule; `ammunition` for the bullets and clip upgrades.
    template <class Change>
    void upgrade(const std::string& name, const Store_Parts& p, std::int32_t Guns::*cost,
                 bool ammunition, Change&& change);
};
