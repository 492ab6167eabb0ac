#pragma once
// The hero's controller: every piece of the hero's state, the start-up that loads the saved
// progress, and the hero's per-frame logic in the late update (pause, tutorial hints, the
// action stick, run and flash run, the knock-back boost, the car sequence). The motion itself
// comes from ThirdPersonUserControl / ThirdPersonCharacter, which read the shared flags below.
//
// Units: metres, degrees, game seconds; stamina and its rates are per frame (the target frame
// rate is fixed at 60). Every reference is a weak handle on something the scene owns; the
// controller creates only the copies in its two effect pools (children of their pool parents).
//
// Operations of the melee, firearms, car, store and defeat work are declared here with their
// names and get their bodies with that work; until then nothing registers or calls them, and
// the frame steps that would call them say so where they skip the call.
#include <cstdint>
#include <limits>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/foundation/vocabulary.h"
#include "game/player/player_shared.h"

class RagdollHelper;
class CrossHair;
class FreeLookCam;
class ThirdPersonCharacter;
class camera_shake_effect_action;

// One weapon. Its Gun object's name is the weapon's identity everywhere: record file, animator
// bool, pickup name, quick-select icon, store button argument.
struct Guns {
    engine::Ref<engine::GameObject> Gun;  // the model under the hero's hand
    std::int32_t gun_prize = 0;           // purchase price
    std::int32_t total_bullets = 0;       // reserve (outside the clip)
    std::int32_t clip_size = 0;
    std::int32_t damage = 0;              // per hit
    std::int32_t gun_Range = 0;           // shot ray length, metres
    std::int32_t how_much_bullets_add = 0;
    std::int32_t how_much_damage_add = 0;
    std::int32_t how_much_clipsize_add = 0;
    std::int32_t how_much_range_add = 0;
    std::int32_t max_damage_reach = 0;
    std::int32_t max_clipsize_reach = 0;
    std::int32_t max_gunrange_reach = 0;
    std::int32_t bullets_gain_cost = 0;
    std::int32_t damage_gain_cost = 0;
    std::int32_t clipsize_gain_cost = 0;
    std::int32_t range_gain_cost = 0;
    // Spine euler offset (degrees) while aiming this weapon.
    std::int32_t offsetX_for_spine = 0, offsetY_for_spine = 0, offsetZ_for_spine = 0;
    engine::Ref<engine::AudioClip> fire_sound, reload_sound;
    engine::Ref<engine::GameObject> muzzleEffectPlace;  // where flashes appear
    engine::Ref<engine::GameObject> muzzle_Effect;      // copied on selection
    engine::Ref<engine::Text> gun_price_text, gun_damage_text_store, gun_max_damage_text_store,
        damage_increment_cost_text_store;
    engine::Ref<engine::Button> damage_increment_btn;
    engine::Ref<engine::Text> gun_clipsize_text_store, gun_max_clipsize_text_store,
        clipsize_increment_cost_text_store;
    engine::Ref<engine::Button> clipsize_increment_btn;
    engine::Ref<engine::Text> gun_bullets_text_store, bullets_increment_cost_text_store;
    engine::Ref<engine::Button> bullets_increment_btn;
    engine::Ref<engine::Text> gun_range_text_store, gun_max_range_text_store,
        range_increment_cost_text_store;
    engine::Ref<engine::Button> range_increment_btn;
    engine::Ref<engine::Button> buy_btn;       // its object is hidden once owned
    engine::Ref<engine::GameObject> Eqp_btn;   // shown once owned
    bool equipped_gun_bool = false;            // owned; the record's last field

    // Every weak handle of the entry, so copies of the hero point at their own parts.
    void visit_refs(const engine::RefVisitor& v) {
        using List = std::initializer_list<engine::RefBase*>;
        for (engine::RefBase* r :
             List{&Gun, &fire_sound, &reload_sound, &muzzleEffectPlace, &muzzle_Effect,
                  &gun_price_text, &gun_damage_text_store, &gun_max_damage_text_store,
                  &damage_increment_cost_text_store, &damage_increment_btn,
                  &gun_clipsize_text_store, &gun_max_clipsize_text_store,
                  &clipsize_increment_cost_text_store, &clipsize_increment_btn,
                  &gun_bullets_text_store, &bullets_increment_cost_text_store,
                  &bullets_increment_btn, &gun_range_text_store, &gun_max_range_text_store,
                  &range_increment_cost_text_store, &range_increment_btn, &buy_btn, &Eqp_btn})
            v(*r);
    }
};

// One outfit of the wardrobe. The texture's name is the outfit's identity and settings key.
struct clothes_store_system {
    std::string texture;  // texture registry name
    std::int32_t amount_to_buy_this_dress = 0;
    engine::Ref<engine::GameObject> buy_button;
    engine::Ref<engine::GameObject> equipped_btn;
    void visit_refs(const engine::RefVisitor& v) {
        v(buy_button);
        v(equipped_btn);
    }
};

class Player_Tps_Controller : public engine::Behaviour {
    NIMBUS_COMPONENT(Player_Tps_Controller, engine::Behaviour)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // ---- shared state (other components read and write these directly)
    static inline engine::Ref<Player_Tps_Controller>& tps_controller = player_shared.tps_controller;
    static inline bool& isflying = player_shared.isflying;
    static inline bool& shoot_pressed = player_shared.shoot_pressed;
    static inline bool& not_allowed_to_walk = player_shared.not_allowed_to_walk;
    static inline bool& switch_camera_towards_car = player_shared.switch_camera_towards_car;
    static inline bool& retrieve_now = player_shared.retrieve_now;
    static inline bool& run_player = player_shared.run_player;
    static inline GameObjectRef& nearest_enemy_target_melee = player_shared.nearest_enemy_target_melee;
    static inline bool& flash_mode = player_shared.flash_mode;

    // ---- instance fields, in declaration order ("scene": set by content, never assigned)
    engine::Ref<RagdollHelper> ragdoll_script_functionality;
    std::vector<std::string> clothes_texture;           // scene: wearable outfit textures
    std::vector<clothes_store_system> clothes_system;   // scene
    engine::Ref<engine::MeshRenderer> Player_render;    // scene: body; main texture = outfit
    engine::Ref<engine::MeshRenderer> Player_clone_render_market;  // scene
    std::vector<Guns> guns;                             // scene
    engine::Ref<CrossHair> cross_hair_script_ref;
    engine::Ref<engine::Component> car_ai_get_components;  // the car's main_car_ai_script
    engine::Ref<ThirdPersonCharacter> tp_character;
    Melee_Combos_Selection melee_combo_selected = Melee_Combos_Selection::melee_combo1;
    GameObjectRef move_joystick_guide, run_joystick_guide, overview_joystick_guide, fly_btn_guide,
        buy_gun_guidence_btn, exit_market_guidence, instant_pistol_selection_guidence,
        instant_selection_guidence;  // scene: tutorial hints
    GameObjectRef no_stamina_panel;              // scene
    GameObjectRef watch_video_get_full_stamina;  // scene
    std::int32_t random_show_drained_stamina_reward = 0;
    float player_stamina = 0;
    std::int32_t default_saved_stamina = 0;      // maximum; stored under "stamina"
    std::int32_t player_stamina_increment_storething = 0;  // scene
    std::int32_t buy_price_stamina_storething = 0;         // scene; "stamina_inc_price"
    engine::Ref<engine::Text> show_price_btn_stamina_text;  // scene
    engine::Ref<engine::Text> total_stamina_text_show;      // scene
    float player_health = 0;                     // scene start value
    std::int32_t default_saved_health = 0;       // maximum; stored under "health"
    std::int32_t player_health_increment_storething = 0;  // scene
    std::int32_t buy_price_health_storething = 0;         // scene; "health_inc_price"
    engine::Ref<engine::Text> show_price_btn_health_text;  // scene
    engine::Ref<engine::Text> total_health_text_show;      // scene
    engine::Ref<engine::Image> player_stamina_bar, player_health_bar;  // scene
    GameObjectRef instant_action_gun_combo_panel;                      // scene
    engine::Ref<engine::Button> Combo_2_instant_btn, Combo_3_instant_btn;  // scene
    std::vector<GameObjectRef> instant_selection_icons;                // scene
    std::vector<engine::Ref<engine::Button>> instant_gun_buttons;      // scene, as `guns`
    GameObjectRef kick_btn;                                            // scene
    engine::Ref<engine::AudioSource> fly_audio;                        // scene
    GameObjectRef jet_pack;                                            // scene
    GameObjectRef flyon_btn, flyoff_btn;                               // scene
    GameObjectRef fly_particle_lefthand, fly_particle_righthand, fly_particle_leftfoot,
        fly_particle_rightfoot;  // scene: trails
    std::vector<GameObjectRef> money_informer_text;  // scene
    GameObjectRef lose_panel;                        // scene
    engine::Ref<engine::Button> retrieve_money_btn;  // scene
    engine::Ref<engine::Animator> crosshair_ui_anim; // scene
    GameObjectRef camera_pivot;                      // scene; its parent carries FreeLookCam
    float camera_smooth_follow_when_not_shooting = 0;
    engine::Ref<engine::Camera> main_cam;            // scene
    std::int32_t zoom = 72;            // field of view approached while running, degrees
    std::int32_t zoom_smooth = 5;      // per second
    std::int32_t default_zoom_cam = 65;
    engine::Vec3 offset;               // spine aim offset, degrees
    std::int32_t price_combo_2 = 0, price_combo_3 = 0;  // scene
    GameObjectRef buy_combo2_btn, Equipped_combo2_btn, buy_combo3_btn, Equipped_combo3_btn;
    bool melee_attack = false;
    GameObjectRef Left_hand, Right_hand, Left_foot, Right_foot;  // scene: melee hit origins
    engine::Ref<engine::AudioClip> left_punch_idle_audio, right_punch_idle_audio,
        left_kick_idle_audio, right_kick_idle_audio;  // scene
    engine::Ref<engine::AudioClip> left_punch_hit_audio, right_punch_hit_audio,
        left_kick_hit_audio, right_kick_hit_audio;    // scene
    engine::Ref<engine::AudioClip> Slowmotion_soundeffect;  // scene
    engine::Ref<engine::ParticleSystem> melee_blood;        // scene
    GameObjectRef bullets_counter_object;                   // scene
    engine::Ref<engine::Text> bullets_in_clip_remain;       // scene
    engine::Ref<engine::Text> total_bullets;                // scene: " / " + reserve
    engine::Ref<camera_shake_effect_action> shakeit;        // scene
    engine::Ref<engine::AudioClip> walk_sound, walk_sound2; // scene
    engine::Ref<engine::AudioClip> pickup_sound_effect;     // scene
    GameObjectRef crosshair;  // scene: the aim point, 70 m in front of the screen centre
    engine::Ref<engine::AudioSource> audio_source, audio_source2;  // scene
    std::uint32_t layer_to_shoot = 0;                              // scene: layer bits
    GameObjectRef blood_impact;                                    // scene: template
    std::int32_t blood_impact_amount_for_pooling = 0;              // scene
    GameObjectRef parent_object_in_which_blood_impact_spawned;     // scene
    std::vector<GameObjectRef> all_blood_impacts_spawned;          // the pool
    engine::Ref<engine::AudioClip> blood_impact_sound;             // scene
    GameObjectRef car_collide_particle;                            // scene: template
    engine::Ref<engine::AudioClip> car_collide_sound;              // scene
    engine::Ref<engine::AudioSource> flash_run_sound;              // scene
    GameObjectRef Muzzle_Flashes1;                                 // scene: template
    std::int32_t muzzle_flas_amount_for_pooling = 0;               // scene
    GameObjectRef parent_defined_for_taking_muzzle_flashes;        // scene
    std::vector<GameObjectRef> all_muzzle_flash_spawned;           // the pool
    engine::Ref<engine::AudioClip> jump_start_sound;               // scene
    GameObjectRef car_drive_btn, car_exit_btn;                     // scene
    engine::Ref<engine::AudioSource> car_door_audio_source;        // scene
    engine::Ref<engine::AudioClip> car_door_open_sound, car_door_close_sound;  // scene
    GameObjectRef near_bullet_sound;                               // scene
    GameObjectRef drive_car_ui, player_control_ui;                 // scene
    std::string gun_name_selected;  // the selected weapon's name; empty when unarmed
    engine::Ref<engine::AudioClip> fire_sound_selected, reload_sound_selected;
    GameObjectRef muzzle_effect_selected, muzzle_effect_place_selected;
    GameObjectRef player_from_tag;  // the object tagged "Player"
    std::int32_t damage_selected = 0, range_selected = 0;
    std::int32_t total_bullets_selected = 0;
    std::int32_t clip_size_selected = 0, gun_prize_selected = 0;
    bool equipped_selected = false;
    std::int32_t offset_X_selected = 0, offset_y_selected = 0, offset_Z_selected = 0;
    bool loaded = false;  // result of the last weapon record Load
    engine::Ref<engine::Rigidbody> rb;
    engine::Vec3 pos_rand;
    engine::Ref<engine::Animator> m_Animator;
    engine::Vec3 player_default_home_pos;
    std::int32_t bullets_in_clip = 0;
    engine::Vec3 first_pos;         // the camera pivot's local position at start-up
    engine::Vec3 first_rot_player;  // the hero's euler angles at start-up
    GameObjectRef spine;            // the animator's spine bone
    engine::Ref<engine::AudioSource> laser_audio;  // scene
    GameObjectRef lazer_object;                    // scene: root of the two beams
    GameObjectRef eye1_pos, eye2_pos;              // scene: laser origins
    GameObjectRef render_laser_eye1, render_laser_eye2;  // scene
    std::int32_t lazer_character_spine_rotation_x = 0, lazer_character_spine_rotation_y = 0,
                 lazer_character_spine_rotation_z = 0;  // scene
    bool gun_active_check = false;  // a gun is aimed; silences the unarmed footsteps
    bool action_joystick_pressed = true;  // held, and the camera has not settled back yet
    GameObjectRef Gun_Selected;
    engine::Ref<FreeLookCam> free_look_cam_script;
    std::string must_have_enemy = kMustHaveEnemyDefault;
    GameObjectRef object_that_hit;  // the car-seat trigger last entered
    GameObjectRef car_door, sit_place, driver;
    bool go_towards_car_door = false, car_door_open_smoothness = false,
         car_door_close_smoothness = false, get_out_of_car = false,
         close_door_outing_car = false;
    bool Drive = false;  // in the car sequence
    engine::Ref<engine::Camera> cam;  // the main camera, taken on creation
    GameObjectRef trigger_object_hitting_car;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::NavMeshObstacle> obstacle_player;
    engine::Ref<engine::NavMeshObstacle> object_hit_obstacle_car_ai;
    GameObjectRef target;  // the current car's door approach point
    std::vector<engine::Ref<engine::Collider>> collider_judge_hurt_box;  // last melee scan
    std::vector<engine::Ref<engine::Collider>> hit_front_hurt_boxes;     // last hit query
    engine::Vec3 lookPos;
    engine::Quat rotation;
    float distance_near_enemy_melee = std::numeric_limits<float>::infinity();  // squared
    std::int32_t how_much_person_can_pay = 0;
    std::int32_t getting_score = 0;  // working copy of the money balance
    engine::Ref<engine::Text> total_score_market, total_score_gameplay;  // scene
    engine::Ref<engine::AudioClip> button_sound_1, button_sound_2, button_sound_3;  // scene
    bool pause_once = false;  // the previous frame was paused
    engine::WaitForSeconds wait{1.0f};  // reused by the knock-back routine
    engine::Ref<engine::Rigidbody> cache_rigidbody_enemy;
    engine::Ref<RagdollHelper> cache_ragdoll_helper_check_body_collision;
    bool fighting_fantasy = false;  // the knock-back boost is on
    float move_cam_speed_bydefault = 0;
    float when_camera_zoom_back = 0;  // the main camera's field of view at start-up
    bool camer_zoom_back_optimized = false;  // the run zoom is being undone

    // ---- engine entry points
    void awake() override;
    void start() override;
    void late_update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    // ---- movement, stamina and flight (player_movement.cpp)
    // Spends `amount_of_energy`; returns the stamina after the call (may be 0 or below).
    float player_stamina_functionality(float amount_of_energy);
    // Regains it while below 100 (a fixed 100, not the maximum); returns the stamina.
    float player_stamina_getback(float amount_of_energy);
    void flash_affect();
    void fly_click();
    void fly_off();
    void walksound();
    void walksound2();
    void walksound_withgun();
    void walksound_withgun2();
    void Jump_Start_Sound();

    // ---- aiming layer (player_aiming.cpp)
    void lock_rotation();
    void camera_zoom();
    void camera_far();
    void camera_zoom_default();
    void camera_instant_default();
    void default_player_rot_pos();

    // ---- records (player_records.cpp)
    void Load(const std::string& filename);
    void Save_ALL(const std::string& filename, int gun_prize, int total_bullets_count, int clip_size,
                  int damage, int gun_range, bool equipped);

    // ---- money and the out-of-stamina offer (player_health_money.cpp)
    void show_score_or_money();
    void get_full_stamina_reward();
    void no_stamina_off();
    // The refill offer's buttons: refill by a rewarded ad (the pause stays), and close the offer
    // (the game resumes). Without them an empty bar would leave the game paused for good.
    void continue_watch_reward_fillup_stamina();
    void cross_reward_panel();

    // ---- declared now, bodies arrive with their work (not registered, not called yet)
    // Melee.
    void LeftPunchHitAnim();
    void RightPunchHitAnim();
    void LeftPunchHitRoundAnim();
    void LeftKickMidHitAnim();
    void LeftKickMidComboHitAnim();
    void RightKickMidHitAnim();
    void RightKickUpperHitAnim();
    void RightKickDownHitAnim();
    void RightKickLowRoundHitAnim();
    void Mid_kickRound_left();
    void Hit_Rabbit_Punch_Left();
    void Hit_Rabbit_Punch_Right();
    void Right_Punch_Overhand();
    void Superpunch_Right();
    void Hit_Right_Kick_Uppercut();
    void Heavy_melee_punch_kick();
    void Left_Punch_Sound_Effect();
    void Right_Punch_Sound_Effect();
    void Left_Kick_Sound_Effect();
    void Right_Kick_Sound_Effect();
    engine::Routine fighting_force(engine::GameObject* enemy_object);
    engine::Routine slow_mo_effect();
    void super_kick();
    void Super_Kick_Event();
    // Firearms and the eye laser.
    void selected_gun_animation(const std::string& gun_name, bool trigger);
    void Shoot_Event();
    void Shoot_Now_Ray();
    void Shoot_Muzzle(engine::GameObject* muzzleEffect, engine::GameObject* muzzleEffectPlace);
    void gun_aim_recoil();
    void gun_aim_recoil_default();
    void Laser_Ray();
    void Reload(bool check);
    void ReloadSound();
    void reload_sound();
    void After_reload_bullets_added();
    void bullet_clips_calculation_startup(int total_bullets_count, int clip_size);
    void Equip_Rifles();
    void Equip_Pistols();
    void Fire_Sound_Method(engine::AudioClip* clip);
    void Fire_Sound_Method2(engine::AudioClip* clip);
    void Shoot_Now_Ray_AI();
    // Cars.
    void drive_car();
    void Exit_car();
    void car_drive_door_functionality(engine::GameObject* object_that_collide);
    void car_door_functionality_when_needed();
    void Open_car_door();
    void open_door_only_when_there_is_Car();
    void character_components(bool active);
    void door_open_event();
    void door_roll_event();
    void out_of_car();
    void out_car_door_close();
    void player_things_recover_after_blast();
    // Store and wardrobe.
    void Buy(const std::string& name_of_weapon);
    void Equipped(const std::string& name_of_weapon);
    void bullets_increment_store(const std::string& name);
    void damage_increment_store(const std::string& name);
    void clipsize_increment_store(const std::string& name);
    void gunrange_increment_store(const std::string& name);
    void Instant_action();
    void Equipped_guns_for_instant_action(const std::string& name);
    void cross_instant_action_panel();
    void fight_combo1_Equipped(engine::GameObject* button);
    void fight_combo2_Equipped(engine::GameObject* button);
    void fight_combo3_Equipped(engine::GameObject* button);
    void fight_combo2_Buy();
    void fight_combo3_Buy();
    void just_show_reel_on_player(const std::string& name);
    void change_material_texture(const std::string& name);
    void health_increment_functionality();
    void stamina_increment_functionality();
    void click_sound_1();
    void click_sound_2();
    void click_sound_3();
    // Health, money pickups, defeat and revival.
    float player_health_functionality(int damage);
    engine::Routine money_informer_iterator();
    void Retrieve_With_Rewarded_video();
    void Retrieve_with_money();
    void test_reward();
    void retrieve_ragdoll();
    void Restart();
    void CompleteMethod(bool completed, const std::string& advertiser);
    void menu();
    void wait_menu();
    void RateUs();

private:
    void run_and_flash_section();
    void action_stick_section();
    void melee_target_scan();
    void car_section();
    void show_trails(bool on);
    std::vector<engine::Collider*> query_scratch_;  // reused by the sphere queries
};
