#pragma once
// On a mission character that fights the hero from the start: half a second after its first
// frame the character and its neighbours turn on the hero.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Give_Target_to_enemy_mission_based_generic : public engine::Behaviour {
    NIMBUS_COMPONENT(Give_Target_to_enemy_mission_based_generic, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> player;
    void start() override;
    void time();
    void target_define();
};
