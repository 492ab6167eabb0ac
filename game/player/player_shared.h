#pragma once
// The player subsystem's shared state: every static of the hero's components, with the value
// it has when the process starts. The classes name these through static references
// (Player_Tps_Controller::isflying, ThirdPersonCharacter::tp_character...), so other
// components keep the names they use, while a new static is added here once and the reset
// below always covers it.
#include "engine/core/game_object.h"

class Player_Tps_Controller;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

struct Player_Shared {
    engine::Ref<Player_Tps_Controller> tps_controller;  // first instance wins
    bool isflying = false;
    bool shoot_pressed = false;        // action stick held with a gun selected
    bool not_allowed_to_walk = false;  // seated in a car
    bool switch_camera_towards_car = false;
    bool retrieve_now = false;  // a revival is in progress
    bool run_player = false;    // run or flash run active
    engine::Ref<engine::GameObject> nearest_enemy_target_melee;
    bool flash_mode = false;
    int crimes_reported = 0;  // the hero's crimes so far, each one report to the wanted level
    engine::Ref<ThirdPersonCharacter> tp_character;      // first instance wins
    engine::Ref<ThirdPersonUserControl> tp_usercontrol;  // first instance wins
};

inline Player_Shared player_shared;

// Every player static back to its start-of-process value.
inline void reset_player_shared() {
    player_shared = Player_Shared{};
}
