#pragma once
// A volume that switches the mission's cars on each time the hero walks in; it stays active.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class cars_active_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(cars_active_mission_based, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> cars_object;
    void on_trigger_enter(engine::Collider& other) override;
};
