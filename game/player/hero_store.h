#pragma once
// The hero's store and wardrobe: the wardrobe entries, worn outfit, upgrade prices, combo buttons,
// quick-selection panel and the store's sounds and hints, and the start-up that shows what the
// settings store says is owned.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"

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

class Hero_Store {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    std::vector<std::string> clothes_texture;          // scene: wearable outfit textures
    std::vector<clothes_store_system> clothes_system;  // scene
    engine::Ref<engine::MeshRenderer> Player_render;   // scene: body; main texture = outfit
    engine::Ref<engine::MeshRenderer> Player_clone_render_market;  // scene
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
    std::vector<GameObjectRef> instant_selection_icons;                    // scene
    std::vector<engine::Ref<engine::Button>> instant_gun_buttons;          // scene, as the weapons
    std::int32_t price_combo_2 = 0, price_combo_3 = 0;                     // scene
    GameObjectRef buy_combo2_btn, Equipped_combo2_btn, buy_combo3_btn, Equipped_combo3_btn;
    engine::Ref<engine::AudioClip> button_sound_1, button_sound_2, button_sound_3;  // scene

    // Start-up: stored upgrade prices, owned outfits' buttons, the worn outfit and owned
    // combos' buttons. A price read as 0 keeps the scene's.
    void load_store();
};
