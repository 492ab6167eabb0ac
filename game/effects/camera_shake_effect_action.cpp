/*
 * Jolts the object by writing a random offset from its rest position each frame until the duration
 * has run out, then writes the rest position back. The two public routines only choose the ranges;
 * shake_with does the work.
 */
#include "game/effects/camera_shake_effect_action.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/random.h"

NIMBUS_REGISTER(camera_shake_effect_action) {
    t.routine("shake", &camera_shake_effect_action::shake)
        .routine("shake_melee", &camera_shake_effect_action::shake_melee);
}

void camera_shake_effect_action::awake() {
    if (!shakeitcam) shakeitcam = this;
}

engine::Routine camera_shake_effect_action::shake(float duration) {
    return shake_with(duration, 0.008f, 0.015f, 0.01f, 0.02f);
}

engine::Routine camera_shake_effect_action::shake_melee(float duration) {
    return shake_with(duration, 0.03f, 0.06f, 0.03f, 0.038f);
}

engine::Routine camera_shake_effect_action::shake_with(float duration, float v_min, float v_max,
                                                       float h_min, float h_max) {
    // The routine belongs to the caller and may outlive this component: hold it weakly.
    engine::Ref<camera_shake_effect_action> self = this;
    // Each offset is added to this one position and not to the last one, so the jolts do not add
    // up into a drift.
    const engine::Vec3 rest = transform().local_position();
    float elapsed = 0.0f;
    // With frames of 0.02 s a duration of 0.09 gives five offsets; a duration of 0 gives none.
    while (elapsed < duration) {
        // Vertical first, then horizontal: the draw order is part of a seeded replay.
        const float v = engine::random::range(v_min, v_max);
        const float h = engine::random::range(h_min, h_max);
        if (!self) co_return;
        self->transform().set_local_position(rest + engine::Vec3{h, v, 0.0f});
        elapsed += engine::time::delta_time();
        co_await engine::next_frame();
    }
    if (self) self->transform().set_local_position(rest);
}
