#pragma once
// The car drop zone: it counts the cars standing in it, whoever drives them, and passes the
// mission once when the fifth is in. A car is known by its main_car_ai_script (the collider's
// parent's parent), so a car whose body and wheels all carry the car tag counts once, and a
// tagged collider with no car behind it counts nothing. A car that drives in has its front
// sensor switched off, so the parked car stops braking for what stands in front of it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

class Mission_Generic_System;
class main_car_ai_script;

class Car_Trigger_stay_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Car_Trigger_stay_mission_based, engine::Behaviour)
  public:
    static constexpr int kCarsToSteal = 5;
    static constexpr const char* kGoalLine = "Steal 5 cars & leave those to destiny\n";
    static constexpr const char* kCountPrefix = "Steal Cars : 5 / ";

    engine::Ref<Mission_Generic_System> mission_system;
    engine::Ref<engine::Text> steal_car_text;
    int count = 0;                // cars inside
    bool mission_passed = false;  // this zone has passed its mission

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

  private:
    // A car inside, with the number of its colliders that are in the zone.
    struct CarInside {
        engine::Ref<main_car_ai_script> car;
        int colliders = 0;
    };
    std::vector<CarInside> inside_;
    void write_count();
};
