#pragma once
// Small helpers over the controller's optional scene references (an unset or destroyed
// reference does nothing and reads inactive). Internal to the player module.
#include "engine/core/game_object.h"

namespace player_detail {

inline void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->set_active(on);
}
inline bool is_active(const engine::Ref<engine::GameObject>& o) {
    const engine::GameObject* g = o.get();
    return g && g->active_self();
}

}  // namespace player_detail
