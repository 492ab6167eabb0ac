#pragma once
// The two stick flags the game reads: move_joystick_touch while the stick under "Move" is held,
// action_joystick_touch while the stick under a "...Rotate..." parent is held (the camera stick
// doubles as the action stick). They are copied from the input layer at the start of every
// frame, before any physics step or update, by an engine system installed with install().
#include "engine/core/component.h"
#include "game/frontend/frontend_shared.h"

class Touch_joystick_optimise : public engine::Behaviour {
    NIMBUS_COMPONENT(Touch_joystick_optimise, engine::Behaviour)
  public:
    static inline bool& move_joystick_touch = frontend_shared.move_joystick_touch;
    static inline bool& action_joystick_touch = frontend_shared.action_joystick_touch;

    // Installs the mirroring on the current engine (idempotent). A component of this type
    // installs it on creation too, so a scene carrying one needs nothing else.
    static void install();
    // Copies the input layer's flags now (both false when no input layer is installed).
    static void mirror();

    void awake() override;
};
