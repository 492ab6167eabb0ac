#include "game/player/hero_health.h"

#include <string>

#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/player_shared.h"

using namespace engine;

void Hero_Health::start_visit(Vec3 home) {
    player_shared.retrieve_now = false;
    player_default_home_pos = home;
    // A stored 0 cannot be told from a missing value: both keep the scene's value.
    if (int h = Save_Playerpref::Get_Save_int("health"); h != 0) {
        default_saved_health = h;
        player_health = static_cast<float>(h);
    } else {
        default_saved_health = static_cast<std::int32_t>(player_health);  // truncated
    }
    if (Text* t = total_health_text_show.get())
        t->set_text(std::to_string(default_saved_health) + "%");
}

void Hero_Health::show_score_or_money() {
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    const std::string shown = "$" + std::to_string(getting_score);
    if (Text* t = total_score_market.get()) t->set_text(shown);
    if (Text* t = total_score_gameplay.get()) t->set_text(shown);
}
