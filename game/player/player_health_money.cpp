// Player_Tps_Controller: the money displays and the out-of-stamina offer's panels.
#include "engine/core/time.h"
#include "engine/services/ad_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/frontend/pause_functionality.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/player_tps_controller.h"

using namespace engine;

void Player_Tps_Controller::show_score_or_money() {
    // Read every frame: a purchase anywhere shows on the next frame.
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    const std::string shown = "$" + std::to_string(getting_score);
    if (Text* t = total_score_market.get()) t->set_text(shown);
    if (Text* t = total_score_gameplay.get()) t->set_text(shown);
}

void Player_Tps_Controller::get_full_stamina_reward() {
    if (GameObject* offer = watch_video_get_full_stamina.get()) offer->set_active(true);
}

void Player_Tps_Controller::no_stamina_off() {
    if (GameObject* notice = no_stamina_panel.get()) notice->set_active(false);
    AdsController::Instance().HideNativeAd();
}

void Player_Tps_Controller::continue_watch_reward_fillup_stamina() {
    AdsController::Instance().HideNativeAd();
    auto& sdk = services::ads();
    if (!sdk.is_rewarded_ready()) return;
    sdk.show_rewarded();
    // The refill is immediate; it neither closes the offer nor ends the pause.
    player_stamina = 0;
    player_stamina_getback(static_cast<float>(default_saved_stamina));
    time::set_time_scale(1.0f);
}

void Player_Tps_Controller::cross_reward_panel() {
    AdsController::Instance().HideNativeAd();
    if (GameObject* offer = watch_video_get_full_stamina.get()) offer->set_active(false);
    Pause_functionality::pause = false;
}
