/*
 * Pays the player on contact: the balance grows by `money`, the cash text gets the new total, and
 * the object goes inactive.
 */
#include "game/missions/get_money_from_missions.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(Get_Money_from_missions) {
    t.field("new_balance", &Get_Money_from_missions::new_balance)
        .field("money", &Get_Money_from_missions::money);
}

void Get_Money_from_missions::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    new_balance = Cash_Manager::add_to_balance(money);
    // The reward is already paid at this point; without a cash manager or its text only the
    // display is skipped.
    if (Cash_Manager* c = Cash_Manager::cash.get())
        if (engine::Text* t = c->score_text.get()) t->set_text(std::to_string(new_balance));
    game_object()->set_active(false);
}
