#pragma once
// The gun pick-up volume: the hero walking in switches on the next destination and makes it
// the HUD's; once.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Mission_Generic_System;

class gun_get_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(gun_get_mission_based, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> next_destiny;
    engine::Ref<Mission_Generic_System> mission;
    void on_trigger_enter(engine::Collider& other) override;
};
