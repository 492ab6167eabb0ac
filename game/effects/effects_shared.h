#pragma once
// The effects subsystem's shared state, with its start-of-process values;
// camera_shake_effect_action and destroy_flamer name them through static references.
#include "engine/core/object.h"

class camera_shake_effect_action;
class destroy_flamer;

struct Effects_Shared {
    engine::Ref<camera_shake_effect_action> shakeitcam;  // first instance wins
    engine::Ref<destroy_flamer> flamer_destroy;          // first instance wins
};

inline Effects_Shared effects_shared;

inline void reset_effects_shared() {
    effects_shared = Effects_Shared{};
}
