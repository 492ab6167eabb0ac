/*
 * Remembers the requested cursor visibility and lock mode, and forwards each request to SDL only
 * while its video subsystem is running, so the getters report what was last asked for, not the
 * device's state.
 */
#include "engine/ui/cursor.h"

#include <SDL.h>

namespace engine::cursor {

namespace {
bool g_visible = true;
LockMode g_lock = LockMode::None;
bool have_video() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void set_visible(bool v) {
    g_visible = v;
    if (have_video()) SDL_ShowCursor(v ? SDL_ENABLE : SDL_DISABLE);
}
bool visible() { return g_visible; }

void set_lock_state(LockMode mode) {
    g_lock = mode;
    if (!have_video()) return;
    SDL_SetRelativeMouseMode(mode == LockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (SDL_Window* w = SDL_GetMouseFocus()) SDL_SetWindowGrab(w, mode == LockMode::Confined ? SDL_TRUE : SDL_FALSE);
}
LockMode lock_state() { return g_lock; }

}  // namespace engine::cursor
