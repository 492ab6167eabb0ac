#pragma once
// The population manager's shared state that the characters read: the wander-mode counter.
// A pedestrian re-activated with full health walks its path forward when `count` is 0 and
// backward otherwise, then increments it; whoever places pedestrians sets it back to 0 once it
// has reached 2.
#include "engine/core/component.h"

class AI_Manager : public engine::Behaviour {
    NIMBUS_COMPONENT(AI_Manager, engine::Behaviour)
public:
    static inline int count = 0;
};
