#pragma once
// On a single mission enemy: its death passes the mission (once), or, for a soldier, points
// the destination at the boss.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Mission_Generic_System;

class enemy_death_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(enemy_death_mission_based, engine::Behaviour)
  public:
    engine::Ref<Mission_Generic_System> missions_system;
    engine::Ref<engine::GameObject> goto_boss;
    bool mission_passed = false;  // this enemy has passed its mission

    void mission_complete_enemy_death();
    void army_mission_complate();
};
