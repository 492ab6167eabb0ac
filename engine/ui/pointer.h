#pragma once
// Pointer routing between the input layer and the widgets. The input layer reports each
// finger (the mouse is finger 0 on desktop) in screen pixels, origin bottom left; the UI finds
// the topmost active widget under it that receives pointers.
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine::ui {

// A component that takes pointer presses (buttons, on-screen sticks). Only receivers on
// objects active in the hierarchy, under a canvas, are hit.
class PointerReceiver : public Behaviour {
    NIMBUS_COMPONENT(PointerReceiver, Behaviour)
public:
    // Whether a press at this point lands on this receiver right now (interactable...).
    virtual bool accepts_pointer() const { return true; }
    virtual void on_pointer_down(int /*finger*/, Vec2 /*px*/) {}
    virtual void on_pointer_drag(int /*finger*/, Vec2 /*px*/) {}
    virtual void on_pointer_up(int /*finger*/, Vec2 /*px*/) {}
};

// Returns true when a widget took the press (so the camera does not also take it).
bool pointer_down(int finger, Vec2 px);
void pointer_drag(int finger, Vec2 px);
void pointer_up(int finger, Vec2 px);
// Presses the active button object of that name through the same path a finger takes
// (down then up at its centre). False when no such active, interactable button exists.
bool click_by_name(const std::string& object_name);

// The topmost receiver that would take a press at `px` now, or nullptr.
PointerReceiver* receiver_at(Vec2 px);

// A modal layer (a full-screen ad, a system dialog) sees presses before any widget. It returns
// true to take the press; taken presses reach no widget. One handler at a time; nullptr clears.
using ModalPointerHandler = bool (*)(int finger, Vec2 px, bool down);
void set_modal_pointer_handler(ModalPointerHandler handler);

void set_screen_size(int width_px, int height_px);
Vec2 screen_size();

}  // namespace engine::ui
