#pragma once
// The app's lifecycle as SDL reports it, turned into the windowed runner's suspension. In the
// background (a phone's home button, a minimised or hidden window) and, where focus pauses,
// while the window has lost input focus, the frame loop waits and the audio is paused; coming
// back resumes both, and the first frame after gets a nominal step, so game time does not
// jump by the time away. Every change is told to the app event observers (runtime.h).
// Nothing needs saving on the way out: every settings write and record file is already
// durable when it returns, so a process killed in the background loses nothing.
#include <SDL.h>

namespace engine::runtime {

class Lifecycle {
public:
    // `focus_pauses`: losing focus suspends too (desktop play; not unattended runs, which
    // must end on their own although nobody gives their window the focus back).
    explicit Lifecycle(bool focus_pauses) : focus_pauses_(focus_pauses) {}
    ~Lifecycle();  // resumes the audio if it was held
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Any SDL event; those of the lifecycle change the state.
    void handle(const SDL_Event& e);
    bool suspended() const { return suspended_; }
    // True once after each resume.
    bool take_resumed();

private:
    void set_background(bool on);
    void set_focus(bool focused);
    void update();

    bool focus_pauses_;
    bool background_ = false, unfocused_ = false, suspended_ = false, resumed_ = false;
};

}  // namespace engine::runtime
