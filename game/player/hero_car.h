#pragma once
// The hero's car sequence: the seat trigger that offers the drive button, the walk to the door
// point with the hero's navigation agent, the turn, the door, the seat and the driver dragged
// out, the hand-over to the car and the car-follow camera; leaving in reverse; abandoning the
// approach; and putting the hero back on foot when the car explodes or he is revived.
//
// The steps are flags the late update services in order (car_section), started by the two
// buttons and by four animation events of the hero's door clips. Door angles: closed is local
// rotation (0, 0, 0), open (0, 45, 0). Units: metres, degrees, game seconds. References are
// weak handles on scene objects; the concern owns nothing.
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "game/player/ref_helpers.h"

class Hero_Drivable;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

// What the sequence acts through besides the hero's own parts, gathered for one call.
struct Car_Parts {
    Hero_Parts hero;
    ThirdPersonCharacter* tp_character = nullptr;
    ThirdPersonUserControl* user_control = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::GameObject* player_from_tag = nullptr;  // what the rig follows on foot and driving
    engine::GameObject* camera_pivot = nullptr;
    engine::Vec3 first_pos;                         // the pivot's resting local position
    engine::GameObject* kick_btn = nullptr;
};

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
    GameObjectRef target;  // the current car's door point

    // Start-up: the hero's agent and obstacle, and a clean sequence. The shared seat and
    // car-camera flags and Drive mean something only within one visit of the play scene; a
    // visit left in a car would otherwise start the next one seated.
    void start_visit(engine::GameObject& hero);
    // A trigger entered; true when it was a car seat (the drive button shows) and not in a car.
    bool seat_entered(engine::Collider& seat);
    // A car seat left: the button hides and its car is remembered.
    void seat_left(engine::Collider& seat);

    // ---- the sequence's operations (buttons, animation events, the car, the revival)
    void drive_car(const Car_Parts& c);
    void car_drive_door_functionality(engine::GameObject* object_that_collide, const Car_Parts& c);
    void character_components(bool active, const Car_Parts& c);
    void car_door_functionality_when_needed(const Car_Parts& c);
    void Open_car_door(const Car_Parts& c);
    void door_open_event();
    void door_roll_event();
    void Exit_car(const Car_Parts& c);
    void out_of_car();
    void out_car_door_close();
    void open_door_only_when_there_is_Car(const Car_Parts& c);
    void player_things_recover_after_blast(const Car_Parts& c);
    // A revival that starts while in the car sequence: back on foot, out of the seat, and the
    // car braked and no longer driven by the player.
    void leave_on_revival(const Car_Parts& c);

    // The late update's car part while Drive is set, in the game's order. `move_hint` is the
    // movement stick's tutorial hint.
    void car_section(const Car_Parts& c, const GameObjectRef& move_hint);

    // The car being entered, driven or left, or nullptr.
    Hero_Drivable* car() const;
    // The car the hero drives now (its controls are his), or nullptr.
    engine::GameObject* driving() const;

  private:
    void walk_to_door(const Car_Parts& c);
    void open_and_sit(const Car_Parts& c);
    void drag_out_driver(const Car_Parts& c);
    bool driver_in_seat() const;
    void close_and_drive(const Car_Parts& c);
    void step_out(const Car_Parts& c);
    void close_after_leaving(const Car_Parts& c);
    // Every step flag down, so the next entry starts from the walk.
    void clear_steps();
};
