#pragma once
// The car states of the hero's and the people's animator controllers: the hero's door clips
// with their four door events and his seated pose; a driver pulled out through the door.
#include "engine/animation/controller.h"

namespace content {

// Adds "Enter_Car", "Sit_In_Car" and "Exit_Car" to the hero's base layer, over the bools
// "drive_car" and "exit_car".
void add_hero_car_states(engine::LayerBuilder& base);
// Adds "out_car" (pulled or stepping out through the door) after the people's seated state.
void add_driver_car_states(engine::LayerBuilder& base);

}  // namespace content
