#pragma once
// Every city car: one component on the car's root object, in one of five modes chosen each
// frame after animation (paused, player, parked, police, traffic). The car drives by forces on
// its one rigid body, read off four ray wheels (wheel_script) that tell it which wheels touch
// the ground; a front sensor (front_sensor_trigger) brakes it for the hero or a car ahead.
//
// Scene layout: the root carries the rigid body, this component and the sensor as a child; the
// body colliders sit two levels below the root (other components find the car from such a
// collider through its parent's parent); `car_Trigger` carries the door-area sphere and a child
// collider tagged "car_sit_trigger"; its child 1 is the door exit point.
//
// The work lives in one file per concern:
//   main_car_ai_script.cpp  set-up, activation, the mode step, braking and the horn chain
//   car_driving.cpp         the force model, path steering, waypoints, the player's input
//   car_police.cpp          the chase, the officer getting out, the police car's end
//   car_damage.cpp          health checks, explosion, blast, wreck tidying, contacts
//   car_people.cpp          the driver: copying, seating, releasing, hurting
//
// Units: metres, seconds, degrees; forces in newtons. References are weak handles on the car's
// own objects or on scene objects; the car owns nothing but its scratch lists.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "game/foundation/vocabulary.h"
#include "game/player/hero_drivable.h"
#include "game/traffic/traffic_shared.h"

class Path_maker;
class Player_Tps_Controller;
class EnemySubscribe;
class Generic_Health_System;
namespace engine {
class NavMeshAgent;
}

class main_car_ai_script : public engine::Behaviour, public Hero_Drivable {
    NIMBUS_COMPONENT(main_car_ai_script, engine::Behaviour)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using ClipRef = engine::Ref<engine::AudioClip>;

    // Rest radius: beyond this distance from the main camera a traffic car rests (written by
    // the population manager at start-up).
    static inline int& radius_to_destroy_vehicle = traffic_shared.radius_to_destroy_vehicle;
    static constexpr float kBlastRadius = 15;  // metres: who an explosion throws

    // ---- fields, in declaration order ("scene": set by content)
    bool mission_car = false;          // scene: parked mission car, never rests or drives
    bool environment_car = false;      // scene: parked scenery car, no driver
    bool isbrake = false;              // braking requested
    GameObjectRef path_ref;            // the path object followed (set by the pools)
    int currentnode = 0;               // the node driven to (set by the pools, advanced here)
    GameObjectRef Sensor_collider;     // scene: the front sensor's object
    bool start_method_has_passed = false;
    engine::Vec3 manual_distance_car_ai;
    float distance_measure = 0;        // squared
    float distance_measure_sqrt = 0;
    engine::Ref<engine::Camera> cam;
    engine::Vec3 manual_distance_car_ai_cam;
    float distance_measure_car_cam = 0;
    float inputY = 0;                  // throttle: 1 forward, 0 idle or braking, -1 reverse
    float inputX = 0;                  // steering
    int tiresOnGround = 0, FtiresOnGround = 0, BtiresOnGround = 0;
    float horsepower = 45, steering = 80, tireGrip = 60;  // scene: traffic tuning
    float horsepower_save = 0, steering_save = 0, tiregrip_save = 0;
    float player_horse_power = 110, player_steering = 80, player_tire_grip = 80;  // scene
    GameObjectRef main_body_collider;  // scene: the body collider whose layer follows the mode
    float xVel = 0, zVel = 0;          // velocity in the car's axes: sideways, forward
    bool touchLB = false, touchLF = false, touchRB = false, touchRF = false;  // by the wheels
    engine::Vec3 relative_vector;
    GameObjectRef Body, Wheel_Meshes, Wheel_Colliders, Exploded_objects_parent;  // scene
    float Car_health = 100;
    std::vector<GameObjectRef> all_exploding_objects;       // scene: wreck parts
    std::vector<engine::Vec3> def_pos_for_exploded_objects;  // their local positions
    std::vector<engine::Ref<engine::Rigidbody>> rigid_for_exploded_objects;
    bool explode_once = true;
    std::vector<engine::Collider*> blast_surrounding;  // scratch of one blast query
    std::string tag_must = kMustHaveEnemyDefault;
    GameObjectRef car_health_down_smoke;  // scene
    bool car_health_smoke_bool = true;
    bool check_player = false;         // the player drives (set and cleared by the hero)
    bool police_car = false;           // scene or the wanted level
    bool once = false;                 // the player tuning is applied
    GameObjectRef center_of_mass;      // scene
    engine::Ref<engine::AudioSource> car_audio_source, car_collision_audiosource;  // scene
    ClipRef car_horn, car_collide_sound, human_collide_sound;                      // scene
    GameObjectRef car_Trigger;         // scene: the door-area sphere; child 1 the exit point
    float car_trigger_radius = 0;
    GameObjectRef car_sit_transform;   // scene: the driver's seat
    GameObjectRef car_door;            // scene: the driver's door, turned about local up
    std::vector<GameObjectRef> Drivers;  // scene: driver templates
    GameObjectRef Driver;              // the driver copied at start-up, or none
    GameObjectRef Player_Driver;       // the body seated when the player took the car
    engine::Ref<EnemySubscribe> driver_enemy_subscribe_script;
    engine::Ref<engine::Animator> driver_anim;
    engine::Ref<engine::Rigidbody> driver_rigid;
    engine::Ref<engine::CapsuleCollider> driver_capsule;
    engine::Ref<engine::NavMeshAgent> driver_agent;
    engine::Ref<Generic_Health_System> driver_health_system;
    GameObjectRef collision_particle;  // scene: moved to a crash's contact
    engine::Ref<engine::ParticleSystem> particle_for_collision;
    engine::Ref<Path_maker> path;
    engine::Ref<engine::Rigidbody> car_rigidbody;
    float car_speed_axis = 0;          // the player's steering ramp, -1 to 1
    int rand_numb_generator_for_driver = 0;
    GameObjectRef target;              // the player
    engine::Vec3 manual_distance_police_car_ai;
    float police_distance_measure = 0, police_distance_measure_sqrt = 0;
    GameObjectRef police_idle_pos;     // where the officer stands after getting out
    bool not_more_police = false;
    engine::Vec3 point_hit, pos;
    engine::Quat rot;
    bool pause_once = false;
    bool hero_at_door_at_blast = false;  // the hero was in this car's sequence when it blew up

    // ---- engine entry points
    void start() override;
    void on_enable() override;
    void late_update() override;
    void on_collision_enter(const engine::Collision& collision) override;

    // ---- operations other components and delayed calls use
    void BrakeApply();
    void No_Brake();
    void BrakeApply_whenplayergetoutofcar() override;
    void repeat_horn();
    void repeat_horn2();
    void Explode();
    void Blast_surrounding_effect();
    void time();
    void deactive();

    // ---- steps of the modes (called from the mode step; public for tests)
    void GetInput();
    void Accelerate_steer_mechanics();
    void Engine_sound_and_gear();
    void Check_Waypoint_Distance();
    void Steer_Method_AI();
    void Police_Mechanics();
    void Police_steer_method_ai();
    void police_out_of_car_mechanics();
    void police_car_destroy();
    void health_check();

    // ---- what the hero's car sequence reaches (Hero_Drivable)
    engine::GameObject* seat_node() const override { return car_sit_transform.get(); }
    engine::GameObject* door_node() const override { return car_door.get(); }
    engine::GameObject* door_area() const override { return car_Trigger.get(); }
    engine::NavMeshObstacle* nav_obstacle() const override;
    engine::GameObject* seated_driver() const override;
    void set_player_driving(bool on) override { check_player = on; }
    bool player_driving() const override { return check_player; }
    void hold_for_hero() override;
    void set_throttle(float input_y) override { inputY = input_y; }

    // The seated body: the first active child of the seat, or nullptr.
    engine::GameObject* seated_body() const;
    // The main camera now (the one taken at start-up while it is still live).
    engine::Camera* main_camera() const;

private:
    void activate();
    void steer_toward(engine::Vec3 world_target);
    // The driver (car_people.cpp).
    void make_driver();
    void seat_driver();
    void release_officer();
    void hurt_seated_driver();
    void blast_character(engine::Collider& c);
    void blast_hero(engine::GameObject& hero);
    void rescue_hero_from_seat();
    bool hero_in_sequence(const Player_Tps_Controller* pc) const;
    void play_once(const ClipRef& clip, engine::AudioSource* source);
};

// The car component above a body collider: its parent's parent carries it.
main_car_ai_script* car_of_body_collider(const engine::Collider& c);

// The arcade car's and the population's empty scene markers.
class car_mechanics : public engine::Behaviour {
    NIMBUS_COMPONENT(car_mechanics, engine::Behaviour)
};
class explode_force : public engine::Behaviour {
    NIMBUS_COMPONENT(explode_force, engine::Behaviour)
};
