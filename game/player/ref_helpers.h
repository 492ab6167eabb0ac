#pragma once
// Small helpers over the hero's optional scene references (an unset or destroyed reference
// does nothing and reads inactive), and the hero's own parts that every concern acts through.
// Internal to the player module.
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/frontend/tutorial_ingame.h"

class FreeLookCam;

// The hero's own components, gathered by the controller for one call (raw pointers: they live
// no longer than the call); any of them may be missing. A concern's fixture fills in only
// what it needs.
struct Hero_Parts {
    engine::Behaviour* owner = nullptr;  // the controller: delayed calls by name
    engine::Transform* self = nullptr;   // the hero's transform
    engine::Animator* animator = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::AudioSource* audio = nullptr;     // audio_source: the one-shot player
    FreeLookCam* rig = nullptr;               // the follow camera
    engine::GameObject* aim_point = nullptr;  // crosshair: where aiming, shots and the laser point
};

namespace player_detail {

inline void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->set_active(on);
}
inline bool is_active(const engine::Ref<engine::GameObject>& o) {
    const engine::GameObject* g = o.get();
    return g && g->active_self();
}
inline void play_on(engine::AudioSource* source, const engine::Ref<engine::AudioClip>& clip) {
    if (source) source->play_one_shot(clip.get());
}
inline void enable(const engine::Ref<engine::AudioSource>& source, bool on) {
    if (engine::AudioSource* s = source.get()) s->set_enabled(on);
}
inline void set_bool(engine::Animator* a, const std::string& name, bool on) {
    if (a) a->set_bool(name, on);
}
// A hint that is showing in tutorial mode is hidden and the tutorial asked for its next step.
inline void tutorial_hint_done(const engine::Ref<engine::GameObject>& hint, float next_after) {
    if (!Tutorial_ingame::tutorial_mode || !is_active(hint)) return;
    hint->set_active(false);
    if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
        tut->next_tutorial(next_after);
}
// A hint that is showing in tutorial mode hands over to the next one.
inline void tutorial_hint_next(const engine::Ref<engine::GameObject>& hint,
                               const engine::Ref<engine::GameObject>& next) {
    if (!Tutorial_ingame::tutorial_mode || !is_active(hint)) return;
    hint->set_active(false);
    set_active(next, true);
}

}  // namespace player_detail
