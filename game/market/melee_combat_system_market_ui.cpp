/*
 * Each button handler passes its combo's index to show, which sets the animator's bools and
 * schedules later to clear them after the preview time.
 */
#include "game/market/melee_combat_system_market_ui.h"

#include "game/market/preview_event_receivers.h"

NIMBUS_REGISTER(Melee_combat_system_market_ui) {
    using M = Melee_combat_system_market_ui;
    t.field("dummy_player_anim", &M::dummy_player_anim);
    t.method("Show_Reel_combo1", &M::Show_Reel_combo1)
        .method("Show_Reel_combo2", &M::Show_Reel_combo2)
        .method("Show_Reel_combo3", &M::Show_Reel_combo3)
        .method("later", &M::later);
    market_detail::register_ignored_events<M>(t, market_detail::kPreviewEvents);
}

namespace {
constexpr const char* kCombos[] = {"Combo1", "Combo2", "Combo3"};
}

void Melee_combat_system_market_ui::show(int combo) {
    // Writes all three bools, so a new press replaces the running combo: with combo = 1, Combo2
    // turns true while Combo1 and Combo3 turn false.
    if (engine::Animator* a = dummy_player_anim.get())
        for (int i = 0; i < 3; ++i) a->set_bool(kCombos[i], i == combo);
    invoke("later", kPreviewSeconds);
}

void Melee_combat_system_market_ui::later() {
    if (engine::Animator* a = dummy_player_anim.get())
        for (const char* c : kCombos) a->set_bool(c, false);
}
