/*
 * Turns pointer events into a held flag, whichever finger sends them; the first instance to wake
 * claims the shared reference and later ones leave it.
 */
#include "game/frontend/pointer_up_down_script.h"

NIMBUS_REGISTER(Pointer_up_down_script) {
    t.field("pressing", &Pointer_up_down_script::pressing).field("press", &Pointer_up_down_script::press);
}

void Pointer_up_down_script::awake() {
    if (!Buttons_UI) Buttons_UI = engine::Ref<Pointer_up_down_script>(this);
}

void Pointer_up_down_script::on_pointer_down(int, engine::Vec2) { pressing = true; }
void Pointer_up_down_script::on_pointer_up(int, engine::Vec2) { pressing = false; }
