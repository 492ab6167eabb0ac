// Player_Tps_Controller: the money displays and the out-of-stamina offer's panels.
#include "game/ads/ads_controller.h"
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
