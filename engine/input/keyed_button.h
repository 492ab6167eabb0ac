#pragma once
// A key for an on-screen click button (engine::Button on the same object). The key's press
// clicks the button exactly as a completed tap does, and only while a tap could: the button
// is active in the hierarchy and interactable. Several buttons may share a key; one press
// clicks the first of them that can take it, so one key serves a pair of buttons that take
// turns on screen (Drive and Exit, Fly and Land) and a press never runs on into the button
// its own click has just shown.
//
// While the keyboard or a gamepad is in use the button is hidden (its graphics and its
// pointer receiver are switched off, the object itself stays active for the game to show and
// hide), and it comes back at the next touch, like the on-screen sticks.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Button;
}

namespace engine::input {

class KeyedButton : public Behaviour {
    NIMBUS_COMPONENT(KeyedButton, Behaviour)
public:
    int key = 0;  // an SDL key code (see input.h for the gamepad buttons that press keys)

    // Whether a press of the key would click the button now.
    bool pressable() const;
    bool hidden() const { return hidden_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    void set_hidden(bool hide);
    bool hidden_ = false;
    // What set_hidden switched off, so that showing switches on only that.
    std::vector<Ref<Behaviour>> switched_off_;
};

namespace detail {
// The keyed buttons on active objects, in the order they became active.
const std::vector<KeyedButton*>& live_keyed_buttons();
// Clicks, for each key in `pressed`, the first live keyed button of that key that can take
// the press. Which buttons take them is settled before any click runs.
void press_keyed_buttons(const std::vector<int>& pressed);
}  // namespace detail

}  // namespace engine::input
