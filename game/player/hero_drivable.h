#pragma once
// What the hero's car sequence needs of a city car. The cars sit above the player module (they
// call the hero's health and recovery), so the car implements this and the hero reaches it
// from the car's component found by type name, with no include of the car's script.
#include "engine/core/game_object.h"

namespace engine {
class NavMeshObstacle;
}

class Hero_Drivable {
  public:
    virtual engine::GameObject* seat_node() const = 0;        // car_sit_transform
    virtual engine::GameObject* door_node() const = 0;        // car_door: turned about local up
    virtual engine::GameObject* door_area() const = 0;        // car_Trigger: child 1 the door point
    virtual engine::NavMeshObstacle* nav_obstacle() const = 0;  // people walk round the car
    // The driver only while it sits in this car (active and a child of the seat). One dragged
    // out before, standing anywhere, is no longer the car's driver.
    virtual engine::GameObject* seated_driver() const = 0;
    virtual void set_player_driving(bool on) = 0;  // check_player
    virtual bool player_driving() const = 0;
    // Stops the car for the hero at its door: throttle off and the brake on.
    virtual void hold_for_hero() = 0;
    virtual void set_throttle(float input_y) = 0;  // inputY
    virtual void BrakeApply_whenplayergetoutofcar() = 0;

  protected:
    ~Hero_Drivable() = default;
};
