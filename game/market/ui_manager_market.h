#pragma once
// The market operations of the play scene's UI_Manager: the market button, the swap from the
// play camera to the market room a tenth of a second later, the three page tabs and the exit
// that swaps back. They work on the UI_Manager's own fields (the room, the pages, the pointers,
// the money texts and the offer) and sit beside it on its object, so the scene's buttons reach
// them on that object by name like the manager's other handlers.
//
// The world is held still by the pause flag alone: entering never changes the time scale, and
// leaving sets it back to 1 (the quick-selection panel may have slowed it).
#include "engine/core/component.h"
#include "game/hud/ui_manager.h"

class UI_Manager_Market : public engine::Behaviour {
    NIMBUS_COMPONENT(UI_Manager_Market, engine::Behaviour)
  public:
    // The manager whose fields these operations use: the one on this object unless set.
    engine::Ref<UI_Manager> manager;

    // Money the tutorial hands out on every market entry while it runs.
    static inline constexpr int kTutorialGift = 2000;
    static inline constexpr float kSwapDelay = 0.1f;  // seconds, scaled game time

    void awake() override;

    // Button handlers.
    void market_btn_click();
    void guns_button_clicked();
    void clothes_button_clicked();
    void Melee_Combat_button_clicked();
    void Market_Exit_btn();
    // Delayed calls.
    void aftersometime();
    void market_exit_btn_time();

  private:
    void show_page(const engine::Ref<engine::GameObject>& page);
};
