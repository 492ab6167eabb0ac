#pragma once
// On-screen sticks and buttons: UI objects (under a canvas, with a RectTransform) that take
// finger presses and feed the input layer.
//
// A stick's role comes from its parent object's name: exactly "Move" makes the movement stick
// ("Horizontal"/"Vertical", move_stick_held()); a name containing "Rotate" makes the camera
// stick ("Mouse X"/"Mouse Y", action_stick_held()). A stick under any other parent reports
// nothing. The role is read at each press, so renaming a parent takes effect on the next one.
#include <string>

#include "engine/core/object.h"
#include "engine/ui/pointer.h"

namespace engine::input {

class TouchStick : public ui::PointerReceiver {
    NIMBUS_COMPONENT(TouchStick, ui::PointerReceiver)
public:
    enum class Role { None, Move, Rotate };

    // Finger travel from the press point for a full deflection, in reference pixels
    // (1280 x 720 layout).
    float radius = 90.0f;
    // Deflections shorter than this fraction of the radius read as 0.
    float dead_zone = 0.08f;
    // Optional knob drawn under the finger: its RectTransform follows the deflection.
    Ref<GameObject> knob;

    Role role() const;
    bool pressed() const { return finger_ >= 0; }
    int finger() const { return finger_; }
    // Deflection in the unit disc, x right, y up.
    Vec2 value() const { return value_; }

    void on_pointer_down(int finger, Vec2 px) override;
    void on_pointer_drag(int finger, Vec2 px) override;
    void on_pointer_up(int finger, Vec2 px) override;
    void on_enable() override;
    void on_disable() override;

private:
    void set_value(Vec2 v);
    int finger_ = -1;
    Vec2 origin_;
    Vec2 value_;
    Vec2 knob_rest_;
};

// A held on-screen button for one of the named buttons ("Run", "Flash", "Jump", "Race",
// "Brake", "Left", "Right"). A press shorter than one frame still counts for that frame.
class TouchButton : public ui::PointerReceiver {
    NIMBUS_COMPONENT(TouchButton, ui::PointerReceiver)
public:
    std::string button;

    bool held() const { return fingers_ > 0; }
    // Takes the press-since-last-frame latch (the input layer calls this once per frame).
    bool take_tap() {
        bool t = tapped_;
        tapped_ = false;
        return t;
    }

    void on_pointer_down(int finger, Vec2 px) override;
    void on_pointer_up(int finger, Vec2 px) override;
    void on_enable() override;
    void on_disable() override;

private:
    int fingers_ = 0;
    bool tapped_ = false;
};

}  // namespace engine::input
