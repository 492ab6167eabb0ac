#pragma once
// The desktop mouse cursor: shown or hidden, free or locked to the window (relative motion).
// Headless runs keep the state without touching a device; phones have no cursor.
namespace engine::cursor {

enum class LockMode { None, Locked, Confined };

void set_visible(bool visible);
bool visible();
void set_lock_state(LockMode mode);
LockMode lock_state();

}  // namespace engine::cursor
