/*
 * Folds background and focus events into one suspended state, pauses audio with it and tells the
 * app observers. Each event sets one flag, and the combined state is then worked out afresh.
 */
#include "engine/runtime/lifecycle.h"

#include "engine/audio/audio.h"
#include "engine/runtime/runtime.h"

namespace engine::runtime {

Lifecycle::~Lifecycle() {
    // Audio pausing is global, so it must not outlast this object.
    if (suspended_) audio::set_paused(false);
}

void Lifecycle::handle(const SDL_Event& e) {
    switch (e.type) {
        // A phone announces the background before and after it happens; either is enough.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: set_background(true); break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: set_background(false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: set_background(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: set_background(false); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: set_focus(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: set_focus(true); break;
                default: break;
            }
            break;
        default: break;
    }
}

bool Lifecycle::take_resumed() {
    const bool r = resumed_;
    resumed_ = false;
    return r;
}

void Lifecycle::set_background(bool on) {
    // Paired events, such as will-enter and did-enter background, are reported once.
    if (background_ == on) return;
    background_ = on;
    // The state and audio are updated first, so observers already see the result.
    update();
    notify_app_event(on ? AppEvent::EnteredBackground : AppEvent::EnteredForeground);
}

void Lifecycle::set_focus(bool focused) {
    if (unfocused_ == !focused) return;
    unfocused_ = !focused;
    update();
    notify_app_event(focused ? AppEvent::FocusGained : AppEvent::FocusLost);
}

void Lifecycle::update() {
    // Coming back to the foreground while still unfocused stays suspended if focus pauses.
    const bool s = background_ || (focus_pauses_ && unfocused_);
    if (s == suspended_) return;
    suspended_ = s;
    audio::set_paused(s);
    // This stays set until take_resumed() reads and clears it.
    if (!s) resumed_ = true;
}

}  // namespace engine::runtime
