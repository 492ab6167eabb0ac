/*
 * Adds a fixed bonus to the saved balance at start and shows the result. The balance functions are
 * static and work without an instance; add_to_balance reads, adds and saves in one call.
 */
#include "game/foundation/cash_manager.h"

#include <algorithm>
#include <limits>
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
    score = add_to_balance(kStartupBonus);
    if (engine::Text* t = score_text.get()) t->set_text("$" + std::to_string(score));
}

int Cash_Manager::saturating_add(int balance, int amount) {
    // Two ints cannot overflow a 64-bit sum, so the clamp sees the true value: 2147483000 + 80000
    // is held at 2147483647.
    const std::int64_t sum = std::int64_t{balance} + amount;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int Cash_Manager::add_to_balance(int amount) {
    const int balance =
        saturating_add(Save_Playerpref::Get_Save_int(Enum_save_var::score), amount);
    Save_Playerpref::Save_int(Enum_save_var::score, balance);
    return balance;
}
