#pragma once
// A city character's brain: every person other than the hero carries one, beside its health,
// ragdoll, navigation agent, rigid body with capsule, humanoid animator and audio source, all
// on its own object. Once per frame after animation it runs the step of its behaviour (wander
// a path, chase and fight a target, flee to random points); the alarm turns it and its
// neighbours against an attacker.
//
// The class is large because the scene contract names all its fields on one component; its
// work lives in one file per concern:
//   enemy_subscribe.cpp   set-up with the ability draws by kind, activation, the frame step
//                         with the pause, sounds, animation events, the gun choice
//   enemy_behaviour.cpp   the Wander, Fight and Fear steps, the alarm, flight destinations
//   enemy_locomotion.cpp  Move: ground probe, turning, capsule headroom, animator values and
//                         root motion into the rigid body
//   enemy_guns.cpp        the ranged step (draw, aim test, fire, reload, give up), the shot and
//                         its effects, the re-arm
//   enemy_fists.cpp       the close-in approach, the combo cycle, the blows' hit events, and
//                         the weapon-pickup target search
//
// Units: metres, seconds, degrees (m_TurnAmount alone is radians). Every reference is a weak
// handle on the character's own components or on scene objects; the brain owns only its two
// gun lists. Components of its own object are looked up once, at set-up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "game/characters/character_records.h"
#include "game/foundation/vocabulary.h"

class Generic_Health_System;
class Path_maker;

class EnemySubscribe : public engine::Behaviour {
    NIMBUS_COMPONENT(EnemySubscribe, engine::Behaviour)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using ClipRef = engine::Ref<engine::AudioClip>;
    static constexpr float k_Half = 0.5f;

    // ---- shared state
    static inline int radius_to_destroy_human = 0;  // the rest radius, written by the pools
    static inline engine::Vec3 rotation_random_shoot;  // offset of the last character shot
    static inline GameObjectRef get_target_for_bullets_to_go_towards;

    // ---- fields, in declaration order ("scene": set by content)
    ThirdPersonChAI TP_character_ai;   // scene
    std::vector<ShootingAI> ai_shooting;  // scene: the guns this character may carry
    AI_Behaviour_Wander ai_behaviour_wandering = AI_Behaviour_Wander::Wandering_forward;
    bool mission_enemy = false;        // scene: placed by a mission
    // Set on a character that belongs to no pool (a police car's officer once out of the car):
    // put to rest, it is destroyed instead of waiting switched off for a reuse that never comes.
    bool destroyed_at_rest = false;
    AI_Types types_of_ai = AI_Types::Civilian_AI;  // scene; other components change it
    std::int32_t how_much_it_can_pay = 0;          // scene: money when killed
    AI_Behaviour_Actions ai_behaviour_action = AI_Behaviour_Actions::Sit_Car;
    engine::Ref<Path_maker> path;      // the path being walked
    ClipRef nearby_soundeffect;        // scene
    GameObjectRef blood_impact;        // scene: template
    GameObjectRef car_blood_impact;    // scene: template
    ClipRef blood_impact_sound;        // scene
    engine::Ref<engine::AudioSource> audio_source;
    ClipRef fight_sound_1, fight_sound_2, fight_sound_3;  // scene: shouts
    ClipRef run_sound_1, run_sound_2, run_sound_3;        // scene: screams
    ClipRef walksound_1, walksound_2;                     // scene: footsteps
    engine::Ref<engine::ParticleSystem> melee_blood;      // scene
    GameObjectRef Left_hand, Right_hand, Left_foot, Right_foot;  // scene: limbs
    ClipRef left_punch_idle_audio, right_punch_idle_audio, left_kick_idle_audio,
        right_kick_idle_audio;  // scene: swings
    ClipRef left_punch_hit_audio, right_punch_hit_audio, left_kick_hit_audio,
        right_kick_hit_audio;   // scene: impacts
    float distance_to_shoot = 0;       // scene: path distance within which a gun is used
    GameObjectRef path_ref;            // the path object whose nodes are walked
    std::int32_t currentnode = 0;      // index of the node being walked to
    std::uint32_t GroundLayer = 0;     // scene: navigation areas of flight destinations
    std::uint32_t Enemy_Layer = 0;     // scene: layers of the neighbour scan
    std::uint32_t shoot_layer = 0;     // scene: layers shots can hit
    engine::Ref<engine::NavMeshAgent> agent;
    GameObjectRef enemy_spine;         // the humanoid spine bone
    std::string which_gun_animation_will_run;  // the chosen gun's name (an animator bool)
    std::int32_t selected_local_bullets = 0;
    std::int32_t selected_local_bullets_remain_default = 0;
    std::int32_t selected_max_reload = 0;
    std::int32_t selected_gun_damage = 0;
    ClipRef selected_gun_shoot_sound;
    GameObjectRef selected_gun_muzzleeffect, selected_gun_muzzle_effect_place;
    bool ai_shoot_eventcall_once = false;
    float default_stoppingdistance = 0;
    ClipRef selected_reload_sound;
    bool reload_once = false;
    bool run_away = false;
    bool can_fight = false;
    bool can_shoot_short_guns = false;  // scene; start-up; the wanted level
    bool can_shoot_big_guns = false;
    engine::Ref<Generic_Health_System> health_script;
    std::vector<engine::Ref<engine::Collider>> surrounding_ai;  // last neighbour scan
    bool just_one_time = false;        // the neighbour scan ran since the last activation
    bool start_method_has_passed = false;
    engine::Vec3 distance_between_two_objects;
    float distance_measure = 0;        // squared
    float sqr_root_distance = 0;
    engine::Vec3 distance_between_camera_human;
    float distance_measure_cam_human = 0;  // squared
    float sqr_root_distance_cam_human = 0;
    std::string must_have_enemy = kMustHaveEnemyDefault;
    std::int32_t decide_gun_ai = 0;
    GameObjectRef Gun_to_be_active_while_shooting_AI;
    bool once_active = false;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    float m_TurnAmount = 0;     // radians
    float m_ForwardAmount = 0;
    engine::Vec3 m_GroundNormal{0, 1, 0};
    float m_CapsuleHeight = 0;
    engine::Vec3 m_CapsuleCenter;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    GameObjectRef target;              // what the character walks to or fights
    GameObjectRef target_player;       // the object tagged "Player"
    std::vector<engine::Ref<engine::Collider>> hit_front_hurt_boxes;
    float collider_of_enemy_when_fight_radius = 0;  // the capsule's radius as built
    bool go_near_to_target = false;
    float time_to_melee_attack = 0;
    float max_time_to_melee_attack = 4;
    float min_time_to_melee_attack = 1;
    float rand = 0;
    std::string melee_combos_name;
    engine::Vec3 lookPos;
    engine::Quat rotation;
    engine::Vec3 target_pos;           // flight destination; zero means none yet
    std::string first_melee_combo_name, secnd_melee_combo_name, third_melee_combo_name,
        fourth_melee_combo_name;
    engine::Ref<engine::Camera> cam;   // the main camera, taken on creation
    std::vector<ShootingAI> small_guns_for_random_selection;
    std::vector<ShootingAI> Big_guns_for_random_selection;
    bool pause_once = false;

    // ---- engine entry points
    void awake() override;
    void start() override;
    void on_enable() override;
    // Out of play until a pool places it again: switched off, or destroyed when it belongs to
    // no pool (`destroyed_at_rest`). Also the end of a death's tail.
    void put_to_rest();
    void late_update() override;
    void on_animator_move(engine::Animator& animator) override;

    // ---- operations other components call
    // The alarm: the neighbours within `surrounding_radius` (first alarm since activation
    // only) and this character turn to fight `fighter` or flee.
    void which_action_behaviour_should_perform_next(engine::GameObject* fighter,
                                                    int surrounding_radius);
    void alarm_against_player(int surrounding_radius);
    void define_statically_target(engine::GameObject* Target);
    void driver_sit_in_car_functionality();
    void Check_Waypoint_Distance_AI_character();
    // A random point within `distance` of `origin`, snapped to the nearest navigation-mesh
    // point of the areas in `layermask` (an area mask: bit n for area n).
    engine::Vec3 RandomNavSphere(engine::Vec3 origin, float distance, std::uint32_t layermask);
    void Scaling_Stopping_distance(int stop_dis);
    void Random_sound_picker_run();
    void Random_sound_picker_action();

    // ---- animation events
    void walksound();
    void walksound2();
    // ---- guns (enemy_guns.cpp)
    // The re-arm after a placement: officers a new short gun, soldiers a new long gun.
    void bullets_spawn_again_when_finished_and_respawn_enemy();
    void Shoot_Event();
    void Shoot(engine::GameObject* muzzleEffect, engine::GameObject* muzzleEffectPlace);
    void Refill_Bullets();
    void ReloadSound();
    void Sound_Method(engine::AudioClip* fire);
    // Putting the gun away: the character fights with its fists from here.
    void Change_behaviour_AI_from_shooting_Imediate();
    // One chase frame of a shooter; `short_gun` says which hold the animator shows.
    void ranged_step(bool short_gun);
    void Shooting_AI_overall();

    // ---- fists (enemy_fists.cpp)
    void melee_cycle();
    void LeftPunchHitAnim();
    void RightPunchHitAnim();
    void MidKickLeftHitAnim();
    void LeftPunchHitRoundAnim();
    void RightKickMidHitAnim();
    void Left_Punch_Sound_Effect();
    void Right_Punch_Sound_Effect();
    void Left_Kick_Sound_Effect();
    void Right_Kick_Sound_Effect();
    void FindClosestTarget(const std::string& tag);
    void pickable_disbale_message_call();

    void walksound_withgun() {}
    void walksound_withgun2() {}
    void out_of_car() {}
    void GetUp_Event();

    // ---- locomotion (enemy_locomotion.cpp)
    // One step: `move` in world space (the agent's desired velocity, or zero).
    void Move(engine::Vec3 move, bool crouch, bool jump);

    // Straight-line distance from `camera` to this character (0 without a camera); fills the
    // camera-distance scratch fields.
    float camera_distance(const engine::Camera* camera);
    // The main camera now: `cam` while it is still live and tagged "MainCamera".
    engine::Camera* current_main_camera() const;

private:
    // Behaviour steps (enemy_behaviour.cpp).
    void wander_step();
    void fight_step();
    void fear_step();
    bool base_layer_grounded() const;
    // Gun choice from a list: the chosen entry fills the selected-gun fields.
    void choose_gun(const std::vector<ShootingAI>& list);
    void play_one_shot(const ClipRef& clip);
    // Guns and fists.
    void draw_gun(bool short_gun);
    void melee_wait_and_combo();
    void combo_draw();
    // One blow's hit test at `limb`: every collider tagged "Player" within reach is struck.
    void melee_hit(const GameObjectRef& limb, const char* reaction, int damage, const ClipRef& impact);

    // Locomotion steps.
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    bool headroom_blocked() const;
    void UpdateAnimator(engine::Vec3 move);
    // Set by the crouch step when its headroom cast found nothing and left the capsule as it
    // was: the low-headroom step right after would cast into the same world, so it need not.
    bool headroom_clear_unchanged_ = false;
};
