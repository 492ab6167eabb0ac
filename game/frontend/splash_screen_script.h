#pragma once
// The splash of the menu scene: keeps the screen awake for as long as the app runs and, three
// seconds of game time after it first shows, swaps itself for the main menu.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class splash_screen_script : public engine::Behaviour {
    NIMBUS_COMPONENT(splash_screen_script, engine::Behaviour)
public:
    static inline constexpr float kShowSeconds = 3.0f;

    engine::Ref<engine::GameObject> main_menu_things;  // the main menu's root, inactive at load

    void start() override;
    // Shows the main menu and hides the splash.
    void menu_on();
};
