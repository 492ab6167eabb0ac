#pragma once
// The tracer of a character's shot: set off toward the chest of whoever the last character
// fired at (with that shot's scatter), then flying straight on along its own forward axis.
// Units: metres, metres per second.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class AI_towards_target : public engine::Behaviour {
    NIMBUS_COMPONENT(AI_towards_target, engine::Behaviour)
public:
    float speed = 0;  // scene

    void start() override;
    void update() override;

private:
    engine::Ref<engine::GameObject> target;  // the chest bone aimed at
};
