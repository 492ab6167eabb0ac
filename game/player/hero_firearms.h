#pragma once
// The hero's weapons and the eye laser: the weapon list, the selected weapon's copies, the HUD
// ammunition counter, the blood-impact and muzzle-flash pools filled at start-up, shots by
// animation event (a ray from the camera through the aim point), the clip and reserve
// arithmetic with the weapon record, the reload, weapon pickups, and the laser (one ray a
// frame, paid in stamina) with its start and stop while the stick is held.
//
// A kill is reported once: a shot or a laser frame reports a crime only when it takes a
// character from alive to dead, so a beam held on a corpse reports nothing more.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "game/foundation/pool.h"
#include "game/foundation/vocabulary.h"
#include "game/player/ref_helpers.h"

class Hero_Aiming;
class Hero_Movement;
class Hero_Records;
class CrossHair;
class camera_shake_effect_action;

// One weapon. Its Gun object's name is the weapon's identity everywhere: record file, animator
// bool, pickup name, quick-select icon, store button argument.
struct Guns {
    engine::Ref<engine::GameObject> Gun;  // the model under the hero's hand
    std::int32_t gun_prize = 0;           // purchase price
    std::int32_t total_bullets = 0;       // reserve (outside the clip)
    std::int32_t clip_size = 0;
    std::int32_t damage = 0;     // per hit
    std::int32_t gun_Range = 0;  // shot ray length, metres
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
    engine::Ref<engine::Button> buy_btn;      // its object is hidden once owned
    engine::Ref<engine::GameObject> Eqp_btn;  // shown once owned
    bool equipped_gun_bool = false;           // owned; the record's last field

    // Every weak handle of the entry, so copies of the hero point at their own parts.
    void visit_refs(const engine::RefVisitor& v) {
        using List = std::initializer_list<engine::RefBase*>;
        for (engine::RefBase* r : List{&Gun,
                                       &fire_sound,
                                       &reload_sound,
                                       &muzzleEffectPlace,
                                       &muzzle_Effect,
                                       &gun_price_text,
                                       &gun_damage_text_store,
                                       &gun_max_damage_text_store,
                                       &damage_increment_cost_text_store,
                                       &damage_increment_btn,
                                       &gun_clipsize_text_store,
                                       &gun_max_clipsize_text_store,
                                       &clipsize_increment_cost_text_store,
                                       &clipsize_increment_btn,
                                       &gun_bullets_text_store,
                                       &bullets_increment_cost_text_store,
                                       &bullets_increment_btn,
                                       &gun_range_text_store,
                                       &gun_max_range_text_store,
                                       &range_increment_cost_text_store,
                                       &range_increment_btn,
                                       &buy_btn,
                                       &Eqp_btn})
            v(*r);
    }
};

class Hero_Firearms {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static constexpr int kLaserDamage = 10;    // per frame on a character
    static constexpr int kLaserCarDamage = 5;  // per frame on a car
    static constexpr int kAlarmRadius = 30;

    std::vector<Guns> guns;                              // scene
    engine::Ref<engine::Animator> crosshair_ui_anim;     // scene: the cross-hair widget's animator
    GameObjectRef bullets_counter_object;                // scene: the HUD ammunition counter
    engine::Ref<engine::Text> bullets_in_clip_remain;    // scene
    engine::Ref<engine::Text> total_bullets;             // scene: " / " and the reserve
    engine::Ref<engine::AudioClip> pickup_sound_effect;  // scene: pickup and selection
    std::uint32_t layer_to_shoot = 0;                    // scene: layer bits of shots and the laser
    GameObjectRef blood_impact;                          // scene: template
    std::int32_t blood_impact_amount_for_pooling = 0;    // scene
    GameObjectRef parent_object_in_which_blood_impact_spawned;  // scene
    pool::Copies all_blood_impacts_spawned;                     // characters add to it too
    engine::Ref<engine::AudioClip> blood_impact_sound;          // scene
    GameObjectRef car_collide_particle;                         // scene: template
    engine::Ref<engine::AudioClip> car_collide_sound;           // scene
    GameObjectRef Muzzle_Flashes1;                              // scene: template
    std::int32_t muzzle_flas_amount_for_pooling = 0;            // scene
    GameObjectRef parent_defined_for_taking_muzzle_flashes;     // scene
    pool::Copies all_muzzle_flash_spawned;                      // shared with characters
    std::string gun_name_selected;  // the selected weapon's name; empty when unarmed
    engine::Ref<engine::AudioClip> fire_sound_selected, reload_sound_selected;
    GameObjectRef muzzle_effect_selected, muzzle_effect_place_selected;
    std::int32_t damage_selected = 0, range_selected = 0;
    std::int32_t total_bullets_selected = 0;
    std::int32_t clip_size_selected = 0, gun_prize_selected = 0;
    bool equipped_selected = false;
    std::int32_t bullets_in_clip = 0;
    engine::Ref<engine::AudioSource> laser_audio;        // scene
    GameObjectRef lazer_object;                          // scene: root of the two beams
    GameObjectRef eye1_pos, eye2_pos;                    // scene: laser origins
    GameObjectRef render_laser_eye1, render_laser_eye2;  // scene
    std::int32_t lazer_character_spine_rotation_x = 0, lazer_character_spine_rotation_y = 0,
                 lazer_character_spine_rotation_z = 0;  // scene: spine offsets while lasering
    bool gun_active_check = false;  // a gun is aimed; silences the unarmed footsteps
    GameObjectRef Gun_Selected;

    bool armed() const { return !gun_name_selected.empty(); }

    // What a shot reaches besides the concern's own fields.
    struct Shot_Parts {
        engine::GameObject* hero = nullptr;       // the alarm's fighter
        engine::Transform* cam = nullptr;         // the ray's origin
        engine::GameObject* crosshair = nullptr;  // the aim point
        engine::AudioSource* audio = nullptr;     // audio_source
        engine::AudioSource* audio2 = nullptr;    // audio_source2
        engine::Behaviour* owner = nullptr;       // runs the recoil routine
        camera_shake_effect_action* shaker = nullptr;
        CrossHair* cross_hair = nullptr;
        std::string_view must_have_enemy = kMustHaveEnemyDefault;  // the character test
    };

    // The entry's values become the selection; the previous weapon's animator bool is cleared.
    void select(const Guns& entry, engine::Animator* animator, Hero_Aiming& view);
    // Every frame the stick is held armed: the weapon's bools; an empty clip starts a reload
    // while the reserve lasts, else rewrites the record with reserve 0.
    void selected_gun_animation(const std::string& name, bool trigger, engine::Animator* animator,
                                CrossHair* cross_hair, Hero_Records& records);
    void Reload(bool check, engine::Animator* animator);
    // A fresh clip from the reserve (what was left in the clip is gone); the record keeps the
    // reserve when a full clip was drawn, and its previous value when the reserve ran short.
    void bullet_clips_calculation_startup(int total, int clip_size, engine::Animator* animator,
                                          Hero_Records& records);
    // One shot: the bullet spent whether or not the ray hits.
    void Shoot_Now_Ray(const Shot_Parts& s);
    // A pooled flash at `place` (first inactive copy; one more when all are busy).
    void Shoot_Muzzle(engine::GameObject* place);
    // One frame of the eye laser: both beams to the aim point and an unlimited ray.
    void Laser_Ray(const Shot_Parts& s);
    // The equip clip's end: the picked weapon shows and the equip bool clears.
    void equip_done(const char* equip_bool, engine::Animator* animator);
    // A weapon pickup by name: the matching entry selected with a fresh clip, every other
    // weapon model hidden, the pickup hidden. A name that matches nothing changes nothing else.
    void weapon_pickup(engine::Collider& pickup, const char* equip_bool, engine::Animator* animator,
                       engine::AudioSource* audio2, Hero_Records& records, Hero_Aiming& view);
    // The HUD counter: the clip and " / " with the reserve.
    void show_counter();

    // Start-up: both pools filled from their templates, in the templates' own active state.
    void fill_pools();
    // The eye laser while the stick is held with combo 1: 0.2 stamina a frame, the beams shown
    // and the spine and view turned toward the aim point with the laser's offsets.
    // False when the stamina has run out (the laser stays off; Laser_Ray is not due).
    bool fire_laser(const Hero_Parts& p, Hero_Movement& movement, Hero_Aiming& view);
    // The stick released: the beams hidden and the laser sound off.
    void stop_laser();
    // The stick released while armed: the gun's bools cleared and the footsteps back.
    void lower_gun(const Hero_Parts& p);

  private:
    // A character struck by a shot or the laser: impact flag, damage, alarm, pooled blood;
    // the crime only for the blow that kills.
    void hit_character(engine::Collider& c, int damage, engine::Vec3 point, const Shot_Parts& s);
    void hit_car(engine::Collider& c, int damage, engine::Vec3 point, const Shot_Parts& s);
    static bool is_car(const engine::Collider& c);  // tagged "AI_Cars" or "Five_Star"
};
