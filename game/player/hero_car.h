#pragma once
// The hero's car sequence: the seat trigger that offers the drive button, the car remembered on
// leaving it, abandoning the walk to the door with the movement stick, and clearing the sequence's
// flags at the start of a visit of the play scene.
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "game/player/ref_helpers.h"

class Hero_Car {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    engine::Ref<engine::Component> car_ai_get_components;    // the car's main_car_ai_script
    GameObjectRef car_drive_btn, car_exit_btn;               // scene
    engine::Ref<engine::AudioSource> car_door_audio_source;  // scene
    engine::Ref<engine::AudioClip> car_door_open_sound, car_door_close_sound;  // scene
    GameObjectRef near_bullet_sound;                // scene: off while in a car
    GameObjectRef drive_car_ui, player_control_ui;  // scene
    GameObjectRef object_that_hit;                  // the car-seat trigger last entered
    GameObjectRef car_door, sit_place, driver;
    bool go_towards_car_door = false, car_door_open_smoothness = false,
         car_door_close_smoothness = false, get_out_of_car = false,
         close_door_outing_car = false;       // steps of the sequence
    bool Drive = false;                       // in the car sequence
    engine::Ref<engine::NavMeshAgent> agent;  // walks the hero to a door
    engine::Ref<engine::NavMeshObstacle> obstacle_player;
    engine::Ref<engine::NavMeshObstacle> object_hit_obstacle_car_ai;
    GameObjectRef target;  // the current car's door approach point

    // Start-up: the hero's agent and obstacle, and a clean sequence. The shared seat and
    // car-camera flags and Drive mean something only within one visit of the play scene; a
    // visit left in a car would otherwise start the next one seated.
    void start_visit(engine::GameObject& hero);
    // A trigger entered; true when it was a car seat (the drive button shows) and not in a car.
    bool seat_entered(engine::Collider& seat);
    // A car seat left: the button hides and its car is remembered.
    void seat_left(engine::Collider& seat);
    // The late update's car part while Drive is set. The movement stick abandons the walk to
    // the door (once seated it does nothing); `move_hint` is the stick's tutorial hint.
    void car_section(const Hero_Parts& p, const GameObjectRef& move_hint);
};
