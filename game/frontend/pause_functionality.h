#pragma once
// The shared pause flag. While it is set, the hero, the characters and the cars freeze
// themselves on their next late update; the time scale is left alone, so timers keep running.
// Nothing clears it on scene load.
#include "engine/core/component.h"
#include "game/frontend/frontend_shared.h"

class Pause_functionality : public engine::Behaviour {
    NIMBUS_COMPONENT(Pause_functionality, engine::Behaviour)
  public:
    static inline bool& pause = frontend_shared.pause;
};
