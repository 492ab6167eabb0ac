#include "game/frontend/touch_joystick_optimise.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

NIMBUS_REGISTER(Touch_joystick_optimise) {
    t.static_field("move_joystick_touch", &Touch_joystick_optimise::move_joystick_touch)
        .static_field("action_joystick_touch", &Touch_joystick_optimise::action_joystick_touch);
}

namespace {
// Runs right after the input system's frame_begin (order -1000), so every physics step,
// update and late update of the frame sees this frame's flags.
class StickFlagMirror : public engine::System {
  public:
    void frame_begin() override { Touch_joystick_optimise::mirror(); }
    int order() const override { return -999; }
};
}  // namespace

void Touch_joystick_optimise::install() {
    if (engine::Engine* eng = engine::Engine::current_or_null()) eng->system<StickFlagMirror>();
}

void Touch_joystick_optimise::mirror() {
    move_joystick_touch = engine::input::move_stick_held();
    action_joystick_touch = engine::input::action_stick_held();
}

void Touch_joystick_optimise::awake() {
    install();
    mirror();
}
