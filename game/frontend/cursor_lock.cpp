/*
 * The lock in one class and the hiding in the other are set again each frame, so a change made
 * elsewhere is overridden at the next update.
 */
#include "game/frontend/cursor_lock.h"

#include "engine/ui/cursor.h"

NIMBUS_REGISTER(CursorLockHide) {}
NIMBUS_REGISTER(MouseLock) {}

void CursorLockHide::start() { engine::cursor::set_visible(false); }
void CursorLockHide::update() { engine::cursor::set_lock_state(engine::cursor::LockMode::Locked); }

void MouseLock::update() { engine::cursor::set_visible(false); }
