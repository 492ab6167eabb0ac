#pragma once
// The hero's controller: the one registered component the scene, the buttons and the
// animation events know. It owns the hero's concerns (each a class in its own files with its
// own fields and operations), runs the start-up that loads the saved progress, and dispatches
// the late update in the game's order: money display, pause, tutorial hint, action stick, run
// and flash run, knock-back boost, then the car part. The motion itself comes from
// ThirdPersonUserControl / ThirdPersonCharacter, which read the shared flags below.
//
// Units: metres, degrees, game seconds; stamina and its rates are per frame (the target frame
// rate is fixed at 60). Every reference is a weak handle on something the scene owns; the
// controller creates only the copies in its two effect pools (children of their pool parents).
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_car.h"
#include "game/player/hero_firearms.h"
#include "game/player/hero_health.h"
#include "game/player/hero_melee.h"
#include "game/player/hero_movement.h"
#include "game/player/hero_records.h"
#include "game/player/hero_store.h"
#include "game/player/player_shared.h"

class RagdollHelper;
class CrossHair;
class FreeLookCam;
class ThirdPersonCharacter;
class camera_shake_effect_action;

class Player_Tps_Controller : public engine::Behaviour {
    NIMBUS_COMPONENT(Player_Tps_Controller, engine::Behaviour)
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // ---- shared state (other components read and write these directly; player_shared.h)
    static inline engine::Ref<Player_Tps_Controller>& tps_controller = player_shared.tps_controller;
    static inline bool& isflying = player_shared.isflying;
    static inline bool& shoot_pressed = player_shared.shoot_pressed;
    static inline bool& not_allowed_to_walk = player_shared.not_allowed_to_walk;
    static inline bool& switch_camera_towards_car = player_shared.switch_camera_towards_car;
    static inline bool& retrieve_now = player_shared.retrieve_now;
    static inline bool& run_player = player_shared.run_player;
    static inline GameObjectRef& nearest_enemy_target_melee =
        player_shared.nearest_enemy_target_melee;
    static inline bool& flash_mode = player_shared.flash_mode;
    static inline int& crimes_reported = player_shared.crimes_reported;

    // ---- the hero's own components, found at start-up
    engine::Ref<RagdollHelper> ragdoll_script_functionality;
    engine::Ref<CrossHair> cross_hair_script_ref;  // on the aim point's object
    engine::Ref<ThirdPersonCharacter> tp_character;
    engine::Ref<camera_shake_effect_action> shakeit;  // scene
    GameObjectRef crosshair;  // scene: the aim point, 70 m in front of the screen centre
    engine::Ref<engine::AudioSource> audio_source, audio_source2;  // scene: one-shot players
    GameObjectRef player_from_tag;                                 // the object tagged "Player"
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Animator> m_Animator;
    engine::Vec3 first_rot_player;  // the hero's euler angles at start-up
    engine::Ref<FreeLookCam> free_look_cam_script;
    engine::Ref<engine::Camera> cam;  // the main camera, taken on creation
    bool pause_once = false;          // the previous frame was paused

    // ---- the concerns (their fields register under their own flat names)
    Hero_Movement movement;  // run, flash run, stamina and its offer, flight, own sounds
    Hero_Aiming aiming;      // field of view, pivot rest, spine toward the aim point
    Hero_Melee melee;        // target scan, combos, kick button, knock-back
    Hero_Firearms firearms;  // weapons, effect pools, eye laser
    Hero_Car car;            // the car sequence
    Hero_Store store;        // wardrobe, prices, combo and quick-selection buttons
    Hero_Health health;      // health, money displays, defeat panel
    Hero_Records records;    // weapon record files

    // ---- engine entry points
    void awake() override;
    void start() override;
    void late_update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    // The hero's own parts for one call of a concern.
    Hero_Parts parts();
    // What the car sequence acts through for one call.
    Car_Parts car_parts();

    // ---- operations called by name (buttons, animation events, delayed calls)
    float player_stamina_functionality(float amount_of_energy) {
        return movement.player_stamina_functionality(amount_of_energy, parts(),
                                                     firearms.lazer_object);
    }
    float player_stamina_getback(float amount_of_energy) {
        return movement.player_stamina_getback(amount_of_energy);
    }
    void flash_affect() { movement.flash_affect(parts(), aiming.spine, melee); }
    void fly_click() { movement.fly_click(parts()); }
    void fly_off() { movement.fly_off(parts()); }
    void walksound() { movement.walksound(parts(), firearms.gun_active_check); }
    void walksound2() { movement.walksound2(parts(), firearms.gun_active_check); }
    void walksound_withgun() { movement.walksound_withgun(parts()); }
    void walksound_withgun2() { movement.walksound_withgun2(parts()); }
    void Jump_Start_Sound() { movement.Jump_Start_Sound(parts()); }
    void lock_rotation() { aiming.lock_rotation(parts()); }
    void camera_zoom() { aiming.camera_zoom(); }
    void camera_far() { aiming.camera_far(); }
    void camera_zoom_default() { aiming.camera_zoom_default(); }
    void camera_instant_default() { aiming.camera_instant_default(); }
    void default_player_rot_pos() { aiming.default_player_rot_pos(parts()); }
    void Load(const std::string& filename) { records.Load(filename, firearms.guns); }
    void show_score_or_money() { health.show_score_or_money(); }
    void get_full_stamina_reward() { movement.get_full_stamina_reward(); }
    void no_stamina_off() { movement.no_stamina_off(); }
    void continue_watch_reward_fillup_stamina() { movement.continue_watch_reward_fillup_stamina(); }
    void cross_reward_panel() { movement.cross_reward_panel(); }
    // The health operations hand over the hero's ragdoll (player_tps_controller.cpp).
    float player_health_functionality(int damage);
    void Retrieve_With_Rewarded_video() { health.Retrieve_With_Rewarded_video(parts()); }
    void test_reward();
    void Retrieve_with_money();
    void retrieve_ragdoll();
    void Restart() { health.Restart(parts()); }
    void CompleteMethod(bool /*completed*/, const std::string& /*advertiser*/) {}
    void menu() { health.menu(parts()); }
    void wait_menu() { health.wait_menu(); }
    void RateUs() { health.RateUs(); }
    engine::Routine money_informer_iterator() { return health.money_informer_iterator(); }
    void selected_gun_animation(const std::string& name, bool trigger);
    void Reload(bool check) { firearms.Reload(check, m_Animator.get()); }
    void After_reload_bullets_added() {
        bullet_clips_calculation_startup(firearms.total_bullets_selected,
                                         firearms.clip_size_selected);
    }
    void bullet_clips_calculation_startup(int total_bullets, int clip_size) {
        firearms.bullet_clips_calculation_startup(total_bullets, clip_size, m_Animator.get(),
                                                  records);
    }
    void Shoot_Event() { Shoot_Now_Ray(); }
    void Shoot_Now_Ray() { firearms.Shoot_Now_Ray(shot_parts()); }
    void Shoot_Muzzle(engine::GameObject* /*muzzleEffect*/, engine::GameObject* muzzleEffectPlace) {
        firearms.Shoot_Muzzle(muzzleEffectPlace);
    }
    void gun_aim_recoil();
    void gun_aim_recoil_default();
    void Laser_Ray() { firearms.Laser_Ray(shot_parts()); }
    void Fire_Sound_Method(engine::AudioClip* fire_sound) {
        if (engine::AudioSource* a = audio_source.get()) a->play_one_shot(fire_sound);
    }
    void Fire_Sound_Method2(engine::AudioClip* fire_sound) {
        if (engine::AudioSource* a = audio_source2.get()) a->play_one_shot(fire_sound);
    }
    void ReloadSound() { player_detail::play_on(audio_source.get(), firearms.reload_sound_selected); }
    void reload_sound() { ReloadSound(); }
    void Equip_Rifles() { firearms.equip_done(anim::Equip_Rifles, m_Animator.get()); }
    void Equip_Pistols() { firearms.equip_done(anim::Equip_Pistols, m_Animator.get()); }
    void Shoot_Now_Ray_AI() {}
    // ---- melee: the combo clips' hit and swing events, the finishers, the super kick
    void melee_hit(const char* name);
    void LeftPunchHitAnim() { melee_hit("LeftPunchHitAnim"); }
    void LeftPunchHitRoundAnim() { melee_hit("LeftPunchHitRoundAnim"); }
    void Hit_Rabbit_Punch_Left() { melee_hit("Hit_Rabbit_Punch_Left"); }
    void RightPunchHitAnim() { melee_hit("RightPunchHitAnim"); }
    void Right_Punch_Overhand() { melee_hit("Right_Punch_Overhand"); }
    void Hit_Rabbit_Punch_Right() { melee_hit("Hit_Rabbit_Punch_Right"); }
    void LeftKickMidHitAnim() { melee_hit("LeftKickMidHitAnim"); }
    void LeftKickMidComboHitAnim() { melee_hit("LeftKickMidComboHitAnim"); }
    void RightKickUpperHitAnim() { melee_hit("RightKickUpperHitAnim"); }
    void RightKickMidHitAnim() { melee_hit("RightKickMidHitAnim"); }
    void Mid_kickRound_left() { melee_hit("Mid_kickRound_left"); }
    void Superpunch_Right() { melee_hit("Superpunch_Right"); }
    void Hit_Right_Kick_Uppercut() { melee_hit("Hit_Right_Kick_Uppercut"); }
    void RightKickDownHitAnim() { melee_hit("RightKickDownHitAnim"); }
    void RightKickLowRoundHitAnim() { melee_hit("RightKickLowRoundHitAnim"); }
    void Left_Punch_Sound_Effect() { melee.swing_start(melee.left_punch_idle_audio, parts()); }
    void Right_Punch_Sound_Effect() { melee.swing_start(melee.right_punch_idle_audio, parts()); }
    void Left_Kick_Sound_Effect() { melee.swing_start(melee.left_kick_idle_audio, parts()); }
    void Right_Kick_Sound_Effect() { melee.swing_start(melee.right_kick_idle_audio, parts()); }
    void Heavy_melee_punch_kick() { melee.Heavy_melee_punch_kick(melee_parts()); }
    engine::Routine fighting_force(engine::GameObject* enemy_object) {
        return melee.fighting_force(enemy_object);
    }
    engine::Routine slow_mo_effect() { return melee.slow_mo_effect(audio_source.get()); }
    void super_kick() { melee.super_kick(parts()); }
    void Super_Kick_Event() { melee.Super_Kick_Event(parts()); }
    // ---- the store, the wardrobe and the quick selection (market and HUD buttons)
    Store_Parts store_parts();
    void Save_ALL(const std::string& filename, int gun_prize, int total_bullets_count,
                  int clip_size, int damage, int gun_range, bool equipped) {
        records.Save_ALL(filename, gun_prize, total_bullets_count, clip_size, damage, gun_range,
                         equipped);
    }
    void Buy(const std::string& name) { store.Buy(name, store_parts()); }
    void Equipped(const std::string& name) { store.Equipped(name, store_parts()); }
    void bullets_increment_store(const std::string& name) {
        store.bullets_increment_store(name, store_parts());
    }
    void damage_increment_store(const std::string& name) {
        store.damage_increment_store(name, store_parts());
    }
    void clipsize_increment_store(const std::string& name) {
        store.clipsize_increment_store(name, store_parts());
    }
    void gunrange_increment_store(const std::string& name) {
        store.gunrange_increment_store(name, store_parts());
    }
    void Instant_action() { store.Instant_action(store_parts()); }
    void Equipped_guns_for_instant_action(const std::string& name) {
        store.Equipped_guns_for_instant_action(name, store_parts());
    }
    void cross_instant_action_panel() { store.cross_instant_action_panel(); }
    void fight_combo1_Equipped(engine::GameObject* icon) {
        store.fight_combo1_Equipped(icon, store_parts());
    }
    void fight_combo2_Equipped(engine::GameObject* icon) {
        store.fight_combo2_Equipped(icon, store_parts());
    }
    void fight_combo3_Equipped(engine::GameObject* icon) {
        store.fight_combo3_Equipped(icon, store_parts());
    }
    void fight_combo2_Buy() { store.fight_combo2_Buy(store_parts()); }
    void fight_combo3_Buy() { store.fight_combo3_Buy(store_parts()); }
    void just_show_reel_on_player(const std::string& texture) {
        store.just_show_reel_on_player(texture);
    }
    void change_material_texture(const std::string& texture) {
        store.change_material_texture(texture, store_parts());
    }
    void health_increment_functionality() { store.health_increment_functionality(store_parts()); }
    void stamina_increment_functionality() { store.stamina_increment_functionality(store_parts()); }
    void click_sound_1() { store.click_sound(1, audio_source.get()); }
    void click_sound_2() { store.click_sound(2, audio_source.get()); }
    void click_sound_3() { store.click_sound(3, audio_source.get()); }
    Melee_Parts melee_parts();
    // ---- the car sequence: the two buttons, its steps and the door clips' events
    // A hero who is down, or getting up from a revival that is about to take him home, takes
    // no car: the sequence would switch his capsule off under a body the get-up makes dynamic.
    void drive_car() {
        if (health.defeated() || player_shared.retrieve_now) return;
        car.drive_car(car_parts());
    }
    void Exit_car() { car.Exit_car(car_parts()); }
    void car_drive_door_functionality(engine::GameObject* object_that_collide) {
        car.car_drive_door_functionality(object_that_collide, car_parts());
    }
    void character_components(bool active) { car.character_components(active, car_parts()); }
    void car_door_functionality_when_needed() { car.car_door_functionality_when_needed(car_parts()); }
    void Open_car_door() { car.Open_car_door(car_parts()); }
    void door_open_event() { car.door_open_event(); }
    void door_roll_event() { car.door_roll_event(); }
    void out_of_car() { car.out_of_car(); }
    void out_car_door_close() { car.out_car_door_close(); }
    void open_door_only_when_there_is_Car() { car.open_door_only_when_there_is_Car(car_parts()); }
    void player_things_recover_after_blast() { car.player_things_recover_after_blast(car_parts()); }
    // What a shot or a laser frame reaches this frame.
    Hero_Firearms::Shot_Parts shot_parts();

  private:
    void action_stick_section(const Hero_Parts& p);
};
