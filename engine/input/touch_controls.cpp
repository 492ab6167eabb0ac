/*
 * Turns finger events on UI objects into stick deflections and button holds, which the input layer
 * reads through process-wide lists. A stick belongs to one finger from press to release and
 * measures its value from the press point, while a button counts fingers and latches taps.
 * Disabling either control ends its press, so it does not come back still held.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace engine::input {

namespace detail {
// Enabled controls, process-wide; the input system reads them each frame. Controls leave the
// list in on_disable, which also runs before destruction, so the pointers never dangle.
std::vector<TouchStick*>& sticks() {
    static std::vector<TouchStick*> v;
    return v;
}
std::vector<TouchButton*>& buttons() {
    static std::vector<TouchButton*> v;
    return v;
}
const std::vector<TouchStick*>& live_sticks() { return sticks(); }
const std::vector<TouchButton*>& live_buttons() { return buttons(); }
template <class T>
void remove(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace detail

namespace {
float ui_scale() {
    float h = ui::screen_size().y;
    // A 1440-pixel-high screen gives 2; a height of zero falls back to 1.
    return h > 0 ? h / 720.0f : 1.0f;
}
}  // namespace

TouchStick::Role TouchStick::role() const {
    const Transform* p = game_object() ? transform().parent() : nullptr;
    if (!p) return Role::None;
    const std::string& n = p->game_object()->name();
    if (n == "Move") return Role::Move;
    if (n.find("Rotate") != std::string::npos) return Role::Rotate;
    return Role::None;
}

void TouchStick::on_pointer_down(int finger, Vec2 px) {
    if (finger_ >= 0) return;  // one finger per stick
    finger_ = finger;
    // The stick is centred where the thumb lands, so a press never jumps the value.
    origin_ = px;
    // The rest position must be read before set_value, which places the knob relative to it.
    if (auto* k = knob.get())
        if (auto* rt = k->get_component<RectTransform>()) knob_rest_ = rt->anchored_position;
    set_value({});
}

void TouchStick::on_pointer_drag(int finger, Vec2 px) {
    if (finger != finger_) return;
    // With radius 90 at scale 2, r is 180: 90 pixels of travel reads 0.5, 270 is cut from 1.5 to
    // 1, and 10 (about 0.06) falls in the default dead zone. The floor of 1 prevents division by
    // zero.
    const float r = std::max(1.0f, radius * ui_scale());
    Vec2 v = (px - origin_) / r;
    const float m = v.magnitude();
    if (m > 1.0f) v = v / m;
    if (m < dead_zone) v = {};
    set_value(v);
}

void TouchStick::on_pointer_up(int finger, Vec2 /*px*/) {
    if (finger != finger_) return;
    finger_ = -1;
    set_value({});
}

void TouchStick::set_value(Vec2 v) {
    value_ = v;
    if (auto* k = knob.get())
        if (auto* rt = k->get_component<RectTransform>())
            rt->anchored_position = knob_rest_ + v * radius;
}

void TouchStick::on_enable() { detail::sticks().push_back(this); }

void TouchStick::on_disable() {
    detail::remove(detail::sticks(), this);
    // Going through the normal release also zeroes the value and returns the knob to rest.
    if (finger_ >= 0) on_pointer_up(finger_, origin_);
}

void TouchButton::on_pointer_down(int /*finger*/, Vec2 /*px*/) {
    ++fingers_;
    tapped_ = true;
}

// An up that arrives after on_disable has zeroed the count would otherwise make it -1, and the
// next press would then read as not held.
void TouchButton::on_pointer_up(int /*finger*/, Vec2 /*px*/) { fingers_ = std::max(0, fingers_ - 1); }

void TouchButton::on_enable() { detail::buttons().push_back(this); }

void TouchButton::on_disable() {
    detail::remove(detail::buttons(), this);
    fingers_ = 0;
    tapped_ = false;
}

NIMBUS_REGISTER(TouchStick) {
    t.field("radius", &TouchStick::radius)
        .field("dead_zone", &TouchStick::dead_zone)
        .field("knob", &TouchStick::knob);
}

NIMBUS_REGISTER(TouchButton) { t.field("button", &TouchButton::button); }

}  // namespace engine::input
