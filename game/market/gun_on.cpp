/*
 * A press hides the other guns' panels and locks their buy buttons, then shows this gun's panel
 * and unlocks its button. In the tutorial it also moves the pointers from the pistol button to the
 * money and the buy button. Empty references are skipped at each step.
 */
#include "game/market/gun_on.h"

#include "engine/ui/widgets.h"
#include "game/frontend/tutorial_ingame.h"

NIMBUS_REGISTER(gun_on) {
    t.field("pistol_btn_guidence", &gun_on::pistol_btn_guidence)
        .field("pistol_buy_guidence", &gun_on::pistol_buy_guidence)
        .field("money_guidence", &gun_on::money_guidence)
        .field("gun_detail", &gun_on::gun_detail)
        .field("other_gun_details", &gun_on::other_gun_details);
    t.method("press", &gun_on::press);
}

namespace {
// The button on a detail panel's last child; nullptr when the panel has none.
engine::Button* buy_button_of(engine::GameObject* panel) {
    if (panel == nullptr) return nullptr;
    const engine::Transform& tr = panel->transform();
    if (tr.child_count() == 0) return nullptr;
    // With three children this reads child 2; the check above keeps an empty panel from asking for
    // child -1.
    return tr.child(tr.child_count() - 1)->game_object()->get_component<engine::Button>();
}
void set_active(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.get()) go->set_active(on);
}
}  // namespace

void gun_on::press() {
    for (const GameObjectRef& ref : other_gun_details) {
        engine::GameObject* panel = ref.get();
        if (panel == nullptr) continue;
        panel->set_active(false);
        if (engine::Button* b = buy_button_of(panel)) b->set_interactable(false);
    }
    // Done after the loop, so a panel that is also listed in other_gun_details still ends up shown
    // and buyable.
    if (engine::GameObject* panel = gun_detail.get()) {
        panel->set_active(true);
        if (engine::Button* b = buy_button_of(panel)) b->set_interactable(true);
    }
    const engine::GameObject* pointer = pistol_btn_guidence.get();
    if (Tutorial_ingame::tutorial_mode && pointer != nullptr && pointer->active_self() &&
        game_object()->name() == "Pistol") {
        // Hiding the pointer makes the active_self test fail on the next press, so the move
        // happens once per showing.
        set_active(pistol_btn_guidence, false);
        set_active(money_guidence, true);
        set_active(pistol_buy_guidence, true);
    }
}
