/*
 * The button handler switches money_man on, then switches off its own object, even when money_man
 * is empty.
 */
#include "game/missions/after_dialogue_system.h"

NIMBUS_REGISTER(After_Dialogue_system) {
    t.field("money_man", &After_Dialogue_system::money_man);
    t.method("Get_money_from_man", &After_Dialogue_system::Get_money_from_man);
}

void After_Dialogue_system::Get_money_from_man() {
    if (engine::GameObject* man = money_man.get()) man->set_active(true);
    game_object()->set_active(false);
}
