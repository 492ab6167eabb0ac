#pragma once
// The play scene's screen layer beside the hero's own bars: the pause panel with its money offer,
// the settings panel with the four graphics-quality presets, and the money texts. The market
// fields are the market screens' (they open from this HUD); this file gives them a home only.
//
// It lives above the hero and the traffic: resume_pause refreshes the hero's money counter
// through his controller, and the presets write the population manager, both directly.
#include <array>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"

// What a quality preset gives the play camera; the population's share is AI_Manager's
// kPopulationPresets, the engine's is its quality level of the same number.
struct Camera_preset {
    float far_clip;  // metres
};
// Indexed by quality level: great, normal, low, very low.
inline constexpr std::array<Camera_preset, 4> kCameraPresets{{
    {.far_clip = 500},
    {.far_clip = 250},
    {.far_clip = 250},
    {.far_clip = 250},
}};

class UI_Manager : public engine::Behaviour {
    NIMBUS_COMPONENT(UI_Manager, engine::Behaviour)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    static inline constexpr const char* kRewardKey = "Reward";
    // The money offer: a whole number from 500 to 1999.
    static inline constexpr int kOfferMin = 500;
    static inline constexpr int kOfferEnd = 2000;
    static inline constexpr float kOfferTextDelay = 5.0f;  // seconds after the ad's show call

    // ---- fields, in declaration order (references: scene)
    GameObjectRef market_button_guidence;    // market: tutorial pointers
    GameObjectRef Guns_selection_guidence;
    GameObjectRef pistol_btn_guidence;
    GameObjectRef market_exit_btn_guidence;
    GameObjectRef pausepanel;
    GameObjectRef settings_panel;
    engine::Ref<engine::Camera> player_cam;  // the presets set its far clip
    GameObjectRef selection_ui;              // market: the play controls layer
    GameObjectRef market_room_with_cam;
    GameObjectRef market_ui;
    GameObjectRef clothes_system, guns_system, melee_combat_system;
    TextRef total_score_pausepanel;
    TextRef total_score_market;
    TextRef text_mesh_reward_money_decide_text_pause;
    TextRef text_mesh_reward_money_decide_text_pause_gameplay;  // written once at start
    TextRef text_mesh_reward_money_decide_text_market;
    int random_int_value = 0;  // the money currently offered for a rewarded ad
    int getting_score = 0;     // the money balance read at the last frame update
    int clicks = 0;            // read and written by nothing

    void start() override;
    void update() override;

    // ---- button handlers
    void pause_panel();
    void resume_pause();
    void settings();
    void settingsoff();
    void cross_this_panel();
    void Great_Quality();
    void Normal_Quality();
    void Low_Quality();
    void VeryLow_Quality();
    void show_rewarded_to_collect_money();
    // Internal: an interstitial through the ad SDK; the delayed rewrite of the pause money.
    void show_interstetial();
    void test();

    // One preset: the population's limits and radii, the play camera's far clip and the
    // engine's quality level (0 great to 3 very low), then the settings panel closes.
    void apply_quality(int level);

private:
    // Reseeds from the wall clock's millisecond and draws a new offer.
    void draw_offer();
    void show_pause_money(int balance);
};
