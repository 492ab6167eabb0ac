/*
 * Lets key presses click on-screen buttons, and hides those buttons while touch controls are not
 * showing. Enabled components sit in one process-wide list, which press_keyed_buttons searches in
 * order of enabling. Hiding switches off the Button itself, so pressable() accepts a switched-off
 * button while hidden.
 */
#include "engine/input/keyed_button.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"

namespace engine::input {

namespace detail {
namespace {
std::vector<KeyedButton*>& keyed() {
    static std::vector<KeyedButton*> v;
    return v;
}
}  // namespace

const std::vector<KeyedButton*>& live_keyed_buttons() { return keyed(); }

void press_keyed_buttons(const std::vector<int>& pressed) {
    if (pressed.empty()) return;
    // Chosen first: a click may show the other button of its pair, which must wait for the
    // next press.
    std::vector<Ref<Button>> chosen;
    // Clicks can enable or disable keyed buttons, which alters keyed(), so none may run inside
    // this loop.
    for (int code : pressed)
        for (KeyedButton* k : keyed())
            if (k->key == code && k->pressable()) {
                chosen.emplace_back(k->get_component<Button>());
                break;
            }
    // An earlier click may destroy a later button, so each reference is resolved just before its
    // click.
    for (const Ref<Button>& r : chosen)
        if (Button* b = r.get()) b->click();
}
}  // namespace detail

bool KeyedButton::pressable() const {
    const Button* b = get_component<Button>();
    if (!b || !is_active_and_enabled() || !b->interactable) return false;
    // Hidden for the keyboard, the button is switched off by this component only.
    return b->is_active_and_enabled() || (hidden_ && !b->enabled());
}

void KeyedButton::on_enable() {
    detail::keyed().push_back(this);
    // Catches up with a change of input device missed while update() was not running.
    set_hidden(!touch_controls_visible());
}

void KeyedButton::on_disable() {
    auto& v = detail::keyed();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void KeyedButton::update() {
    const bool hide = !touch_controls_visible();
    if (hide != hidden_) set_hidden(hide);
}

void KeyedButton::set_hidden(bool hide) {
    // A repeated hide would clear switched_off_ and then find everything already off, leaving
    // nothing to restore.
    if (hide == hidden_) return;
    hidden_ = hide;
    if (hide) {
        switched_off_.clear();
        auto off = [&](Behaviour* c) {
            if (!c->enabled()) return;
            c->set_enabled(false);
            switched_off_.emplace_back(c);
        };
        if (auto* b = get_component<Button>()) off(b);
        for (Graphic* g : game_object()->get_components_in_children<Graphic>(true)) off(g);
    } else {
        for (const Ref<Behaviour>& r : switched_off_)
            if (Behaviour* c = r.get()) c->set_enabled(true);
        switched_off_.clear();
    }
}

NIMBUS_REGISTER(KeyedButton) { t.field("key", &KeyedButton::key); }

}  // namespace engine::input
