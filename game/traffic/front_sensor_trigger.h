#pragma once
// The trigger volume at a car's front: the hero or another car entering it makes the car brake
// and sound its horn; leaving it lets the car drive on. While the hero drives the car, a prop
// it runs into is knocked loose.
#include "engine/core/component.h"
#include "engine/physics/collider.h"

class main_car_ai_script;

class front_sensor_trigger : public engine::Behaviour {
    NIMBUS_COMPONENT(front_sensor_trigger, engine::Behaviour)
public:
    engine::Ref<main_car_ai_script> parent_script;  // the car of the sensor's parent object

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};
