#pragma once
// The hero's unarmed fighting: the melee target scan, the combo bools while the action stick
// is held and their release, the kick button shown by a car in reach, and the knock-back boost
// of the last heavily hit character.
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "game/foundation/vocabulary.h"
#include "game/player/ref_helpers.h"

class RagdollHelper;

class Hero_Melee {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    Melee_Combos_Selection melee_combo_selected = Melee_Combos_Selection::melee_combo1;
    GameObjectRef kick_btn;     // scene: shown while a traffic car is in reach
    bool melee_attack = false;  // an unarmed attack runs, or the melee combo is selected
    GameObjectRef Left_hand, Right_hand, Left_foot, Right_foot;  // scene: hit origins
    engine::Ref<engine::AudioClip> left_punch_idle_audio, right_punch_idle_audio,
        left_kick_idle_audio, right_kick_idle_audio;  // scene: swings
    engine::Ref<engine::AudioClip> left_punch_hit_audio, right_punch_hit_audio, left_kick_hit_audio,
        right_kick_hit_audio;                               // scene: impacts
    engine::Ref<engine::AudioClip> Slowmotion_soundeffect;  // scene
    engine::Ref<engine::ParticleSystem> melee_blood;        // scene
    std::string must_have_enemy = kMustHaveEnemyDefault;    // the character test
    GameObjectRef trigger_object_hitting_car;               // the car within kicking reach
    std::vector<engine::Ref<engine::Collider>> collider_judge_hurt_box;  // last target scan
    std::vector<engine::Ref<engine::Collider>> hit_front_hurt_boxes;     // last hit query
    engine::Vec3 lookPos;
    engine::Quat rotation;
    float distance_near_enemy_melee = std::numeric_limits<float>::infinity();  // squared
    engine::WaitForSeconds wait{1.0f};  // reused by the knock-back
    engine::Ref<engine::Rigidbody> cache_rigidbody_enemy;
    engine::Ref<RagdollHelper> cache_ragdoll_helper_check_body_collision;
    bool fighting_fantasy = false;  // the knock-back boost is on

    // The stick is held unarmed, or armed with the melee combo selected.
    void start_attack(const Hero_Parts& p);
    // Characters within 3 m on layer "Enemy"; the nearest becomes nearest_enemy_target_melee.
    // The stored distance stays while the stick is held: the target only changes to nearer.
    void melee_target_scan(const Hero_Parts& p);
    // Combos 2 to 4 set their animator bool (combo 1 is the eye laser, not a melee move).
    void hold_combo(const Hero_Parts& p);
    // The stick released: every combo bool and the attack cleared, the target forgotten.
    void release(const Hero_Parts& p);
    // A traffic car touched: the kick button shows.
    void car_in_reach(engine::Collider& car);
    // The last heavily hit character flies on while it is not ragdolled.
    void knock_back_boost();

  private:
    std::vector<engine::Collider*> query_scratch_;  // reused by the sphere query
};
