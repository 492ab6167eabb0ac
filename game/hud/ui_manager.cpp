/*
 * Drives the pause and settings panels, the money texts and the rewarded-ad offer. `update` copies
 * the stored balance into `getting_score` every frame, and the text rewrites on resume and after
 * an ad use that copy. Opening the pause panel sets the shared pause flag and draws a new offer
 * into `random_int_value`; the reward handler passes that amount to the ads controller and books a
 * delayed text rewrite. The quality handlers all go through `apply_quality`, which spreads one
 * level over population, camera and engine.
 */
#include "game/hud/ui_manager.h"

#include <string>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/services/ad_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/wall_clock.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/ai_manager.h"

NIMBUS_REGISTER(UI_Manager) {
    using U = UI_Manager;
    t.field("market_button_guidence", &U::market_button_guidence)
        .field("Guns_selection_guidence", &U::Guns_selection_guidence)
        .field("pistol_btn_guidence", &U::pistol_btn_guidence)
        .field("market_exit_btn_guidence", &U::market_exit_btn_guidence)
        .field("pausepanel", &U::pausepanel)
        .field("settings_panel", &U::settings_panel)
        .field("player_cam", &U::player_cam)
        .field("selection_ui", &U::selection_ui)
        .field("market_room_with_cam", &U::market_room_with_cam)
        .field("market_ui", &U::market_ui)
        .field("clothes_system", &U::clothes_system)
        .field("guns_system", &U::guns_system)
        .field("melee_combat_system", &U::melee_combat_system)
        .field("total_score_pausepanel", &U::total_score_pausepanel)
        .field("total_score_market", &U::total_score_market)
        .field("text_mesh_reward_money_decide_text_pause", &U::text_mesh_reward_money_decide_text_pause)
        .field("text_mesh_reward_money_decide_text_pause_gameplay",
               &U::text_mesh_reward_money_decide_text_pause_gameplay)
        .field("text_mesh_reward_money_decide_text_market", &U::text_mesh_reward_money_decide_text_market)
        .field("random_int_value", &U::random_int_value)
        .field("getting_score", &U::getting_score)
        .field("clicks", &U::clicks);
    // `test` is also started by name from the reward handler, so renaming it means changing that
    // string too.
    t.method("pause_panel", &U::pause_panel)
        .method("resume_pause", &U::resume_pause)
        .method("settings", &U::settings)
        .method("settingsoff", &U::settingsoff)
        .method("cross_this_panel", &U::cross_this_panel)
        .method("Great_Quality", &U::Great_Quality)
        .method("Normal_Quality", &U::Normal_Quality)
        .method("Low_Quality", &U::Low_Quality)
        .method("VeryLow_Quality", &U::VeryLow_Quality)
        .method("show_rewarded_to_collect_money", &U::show_rewarded_to_collect_money)
        .method("show_interstetial", &U::show_interstetial)
        .method("test", &U::test)
        .method("apply_quality", &U::apply_quality);
}

namespace {

// Both helpers skip a reference that resolves to nothing, so handlers can run in a scene that
// leaves some of these fields unset.
void set_text(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->set_text(s);
}
void set_active(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->set_active(on);
}
// Offers put the sign last, so 750 reads "+750$", while balances put it first, as in "$750".
std::string offer_label(int amount) { return "+" + std::to_string(amount) + "$"; }

}  // namespace

void UI_Manager::draw_offer() {
    // The seed is one of 1000 values, so two draws in the same millisecond of the clock give the
    // same amount.
    engine::random::seed(wall_clock_millisecond());
    random_int_value = engine::random::range(kOfferMin, kOfferEnd);
}

void UI_Manager::show_pause_money(int balance) {
    set_text(total_score_pausepanel, "$" + std::to_string(balance));
}

void UI_Manager::start() {
    draw_offer();
    set_text(text_mesh_reward_money_decide_text_pause_gameplay, offer_label(random_int_value));
}

void UI_Manager::update() {
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    set_text(total_score_market, "$" + std::to_string(getting_score));
    // The bare number: the dollar sign is written only as the panel opens and closes.
    set_text(total_score_pausepanel, std::to_string(getting_score));
}

void UI_Manager::pause_panel() {
    show_interstetial();
    AdsController::Instance().ShowNativeAd();
    Pause_functionality::pause = true;
    set_active(pausepanel, true);
    // The balance is read from the store here because `getting_score` is only as fresh as the last
    // frame update.
    show_pause_money(Save_Playerpref::Get_Save_int(Enum_save_var::score));
    draw_offer();
    // The label is written after the draw so that it shows the amount
    // `show_rewarded_to_collect_money` will pass on.
    set_text(text_mesh_reward_money_decide_text_pause, offer_label(random_int_value));
}

void UI_Manager::resume_pause() {
    AdsController::Instance().HideNativeAd();
    Pause_functionality::pause = false;
    set_active(pausepanel, false);
    // The settings panel is closed as well, so resuming with it open doesn't leave it over the
    // running game.
    set_active(settings_panel, false);
    // The hero may be absent, in which case only his counter refresh is skipped.
    if (Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get())
        hero->show_score_or_money();
    show_pause_money(getting_score);
}

void UI_Manager::settings() { set_active(settings_panel, true); }
void UI_Manager::settingsoff() { set_active(settings_panel, false); }
// Switches off the object this component sits on, not `pausepanel` or `settings_panel`.
void UI_Manager::cross_this_panel() { game_object()->set_active(false); }

void UI_Manager::apply_quality(int level) {
    // The level indexes the preset tables below, so only 0 to 3 pass; 4 or -1 returns with nothing
    // changed and the settings panel still open.
    if (level < 0 || level >= static_cast<int>(kCameraPresets.size())) return;
    // A living population manager takes the whole preset; without one, only the static quality
    // level is written.
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) {
        m->apply_population_preset(level);
    } else {
        // No population this scene: the level still counts for the next one's limits.
        AI_Manager::quality_level = kPopulationPresets[static_cast<std::size_t>(level)].quality_level;
    }
    // Level 0 sets the far clip to 500 m and the other three to 250 m. Without a camera the engine
    // level is still set.
    if (engine::Camera* cam = player_cam.get())
        cam->far_clip_plane = kCameraPresets[static_cast<std::size_t>(level)].far_clip;
    engine::time::set_quality_level(level);
    settingsoff();
}
void UI_Manager::Great_Quality() { apply_quality(0); }
void UI_Manager::Normal_Quality() { apply_quality(1); }
void UI_Manager::Low_Quality() { apply_quality(2); }
void UI_Manager::VeryLow_Quality() { apply_quality(3); }

void UI_Manager::show_rewarded_to_collect_money() {
    // If the controller reports that no ad was shown, no rewrite is booked.
    if (!AdsController::Instance().ShowRewarded(random_int_value)) return;
    invoke("test", kOfferTextDelay);
}

void UI_Manager::show_interstetial() { engine::services::ads().show_interstitial(); }

// Rewrites the text only and credits nothing; the figure is the balance as of the latest `update`,
// not the one at the time of the ad call.
void UI_Manager::test() { show_pause_money(getting_score); }
