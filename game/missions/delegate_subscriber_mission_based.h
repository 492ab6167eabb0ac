#pragma once
// A fight judge on the death broadcast: once `count_enemy` deaths are heard it either shows
// the next guide and destination (the fight goes on) or, with `end_this_mission`, passes the
// mission, once, and switches itself off.
#include "engine/core/component.h"

class Mission_Generic_System;

class Delegate_Subscriber_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Delegate_Subscriber_mission_based, engine::Behaviour)
  public:
    static constexpr const char* kLastLevelMessage =
        "Congratulations \n Mission Passed \n LVL +1\n You (Dr.Verna) has saved the animals from "
        "the "
        "dangerous Gangster \n Story will be continue from here \n Wait for the second part \n "
        "Review "
        "the game :)\n";

    int count_enemy = 0;  // deaths that win the fight
    int deaths = 0;       // heard so far
    bool end_this_mission = false;
    bool last_level = false;
    engine::Ref<Mission_Generic_System> missions_system;
    bool mission_passed = false;  // this judge has passed its mission

    void on_enable() override;
    void on_disable() override;
    void enemy_death(int count);
    void late();
};
