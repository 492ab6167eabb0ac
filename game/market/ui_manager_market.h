#pragma once
// The market half of the play scene's UI manager: the market button, the swap from the play
// camera to the market room a tenth of a second later, the three page tabs and the exit that
// swaps back. It sits on the same scene object as the HUD's UI_Manager, so the scene's buttons
// reach either half by method name; the pause and settings panels are the HUD's and are only
// shown and hidden here.
//
// The world is held still by the pause flag alone: entering never changes the time scale, and
// leaving sets it back to 1 (the quick-selection panel may have slowed it).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"

class UI_Manager_Market : public engine::Behaviour {
    NIMBUS_COMPONENT(UI_Manager_Market, engine::Behaviour)
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // Tutorial pointers (scene).
    GameObjectRef market_button_guidence, Guns_selection_guidence, pistol_btn_guidence,
        market_exit_btn_guidence;
    GameObjectRef pausepanel, settings_panel;  // the HUD's panels (scene)
    engine::Ref<engine::Camera> player_cam;    // switched off while in the market
    GameObjectRef selection_ui;                // the play controls layer
    GameObjectRef market_room_with_cam;        // the room with its own camera
    GameObjectRef market_ui;                   // the market screen
    GameObjectRef clothes_system, guns_system, melee_combat_system;  // the three pages
    engine::Ref<engine::Text> total_score_pausepanel, total_score_market;
    engine::Ref<engine::Text> text_mesh_reward_money_decide_text_market;
    std::int32_t random_int_value = 0;  // the money offered for a rewarded ad
    std::int32_t getting_score = 0;     // the balance read at the last frame

    // Money the tutorial hands out on every market entry while it runs.
    static inline constexpr int kTutorialGift = 2000;
    static inline constexpr float kSwapDelay = 0.1f;  // seconds, scaled game time

    // The market money text follows the balance every frame, as the HUD's money texts do.
    void update() override;

    // Button handlers.
    void market_btn_click();
    void guns_button_clicked();
    void clothes_button_clicked();
    void Melee_Combat_button_clicked();
    void Market_Exit_btn();
    // Delayed calls.
    void aftersometime();
    void market_exit_btn_time();

  private:
    void show_page(engine::GameObject* page);
    // The HUD's UI_Manager on this object offers `random_int_value` for a rewarded ad; it is
    // given the market's draw so the label and the payout agree.
    void share_offer_with_hud();
};
