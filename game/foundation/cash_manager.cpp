#include "game/foundation/cash_manager.h"

#include <string>

#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

NIMBUS_REGISTER(Cash_Manager) {
    t.field("score", &Cash_Manager::score).field("score_text", &Cash_Manager::score_text);
}

void Cash_Manager::awake() {
    if (!cash) cash = this;
}

void Cash_Manager::start() {
    // Wraps like the game's 32-bit arithmetic instead of overflowing.
    score = static_cast<int>(
        static_cast<std::uint32_t>(Save_Playerpref::Get_Save_int(Enum_save_var::score)) +
        static_cast<std::uint32_t>(kStartupBonus));
    if (engine::Text* t = score_text.get()) t->set_text("$" + std::to_string(score));
    Save_Playerpref::Save_int(Enum_save_var::score, score);
}
