#pragma once
// The least a walking character needs to be sent somewhere: a target whose position its
// navigation agent is sent to every frame. Characters with a brain of their own do not carry it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"

class AICharacterControl : public engine::Behaviour {
    NIMBUS_COMPONENT(AICharacterControl, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> target;      // where to walk; empty: stay
    engine::Ref<engine::NavMeshAgent> agent;     // this object's agent, taken at start

    void start() override;
    void update() override;
    void SetTarget(engine::GameObject* new_target);
};
