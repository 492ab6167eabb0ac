#pragma once
// The front end's shared state: the pause flag, the tutorial switch and singleton, the two
// stick flags and the HUD's first-instance singletons, with the values they have when the
// process starts. The classes name these through static references
// (Pause_functionality::pause...); the reset covers every one.
#include "engine/core/object.h"

class Tutorial_ingame;
class handheldgun_bulletsshowcanvas;
class Pointer_up_down_script;

struct Frontend_Shared {
    bool pause = false;          // Pause_functionality::pause; no scene load clears it
    bool tutorial_mode = false;  // Tutorial_ingame::tutorial_mode
    engine::Ref<Tutorial_ingame> tutorial_ingame_script;  // first instance wins
    bool move_joystick_touch = false;                     // Touch_joystick_optimise
    bool action_joystick_touch = false;
    engine::Ref<handheldgun_bulletsshowcanvas> bullets_text_canvas;  // first instance wins
    engine::Ref<Pointer_up_down_script> Buttons_UI;                  // first instance wins
};

inline Frontend_Shared frontend_shared;

inline void reset_frontend_shared() {
    frontend_shared = Frontend_Shared{};
}
