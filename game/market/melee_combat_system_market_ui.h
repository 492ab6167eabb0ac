#pragma once
// The melee page's combo previews: each button plays one combo on the preview figure for a
// second. Every press schedules its own clear, so a second press within the second is cut
// short by the first press's clear.
#include "engine/animation/animator.h"
#include "engine/core/component.h"

class Melee_combat_system_market_ui : public engine::Behaviour {
    NIMBUS_COMPONENT(Melee_combat_system_market_ui, engine::Behaviour)
  public:
    engine::Ref<engine::Animator> dummy_player_anim;  // the preview figure's animator (scene)

    static inline constexpr float kPreviewSeconds = 1.0f;

    void Show_Reel_combo1() { show(0); }
    void Show_Reel_combo2() { show(1); }
    void Show_Reel_combo3() { show(2); }
    // Delayed call: every combo bool back to false.
    void later();
    // Receiver of the hero's hit and sound events on the preview figure.
    void ignore_event() {}

  private:
    void show(int combo);
};
