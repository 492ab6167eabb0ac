#pragma once
// The hero's unarmed fighting: the melee target scan and the turn toward the target, the combo
// bools while the action stick is held and their release, the hit operations called by the
// combo clips' events (light hits: reaction first, then damage; heavy hits: damage first, a
// knock-out only for a survivor, slow motion and a crime per character struck), the swing-start
// lunges, the finishing knock-back with its boost, slow motion, and the super kick.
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
class Hero_Aiming;
class camera_shake_effect_action;

// One hit operation of the combo clips: where the blow lands and what it does.
struct Melee_Hit {
    enum class Limb { Left_hand, Right_hand, Left_foot, Right_foot };
    enum class Heavy { none, fling, down };  // fling: finishing knock-back; down: "Health" int
    const char* name;
    Limb limb;
    float radius;
    const char* reaction;  // light: always, before the damage; heavy: only for a survivor
    bool on_root;          // the reaction, facing, damage and alarm go to the root object
    int damage;
    bool shake;
    Heavy heavy;
};

// What a hit reaches besides the concern's own fields.
struct Melee_Parts {
    Hero_Parts hero;
    camera_shake_effect_action* shaker = nullptr;
    Hero_Aiming* view = nullptr;  // camera_instant_default after each blow
};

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

    static constexpr int kAlarmRadius = 30;
    static constexpr float kSlowMotionScale = 0.1f;
    static constexpr float kSlowMotionSeconds = 0.1f;  // game time
    static constexpr float kPhysicsStep = 0.02f;
    static constexpr float kLungeStopDistance = 1.1f;
    static constexpr float kLungeSpeed = 50.0f;  // metres per second, one step
    static constexpr float kTurnRate = 250.0f;
    static constexpr float kSuperKickSpeed = 60.0f;
    static constexpr float kSuperKickCarHealth = 10.0f;  // the smoking level
    // The hit operations by event name, in the order of the combo clips' table.
    static const std::vector<Melee_Hit>& hits();
    static const Melee_Hit* find_hit(const std::string& name);

    // Combos 2 and 3 turn the hero toward a living target, all at once at normal frame rates.
    void face_target(const Hero_Parts& p);
    // One blow: every collider on layer "Enemy" touching the limb is one character struck.
    void hit(const Melee_Hit& h, const Melee_Parts& m);
    // Swing start: a lunge toward a target farther than 1.1 m, then the swing sound.
    void swing_start(const engine::Ref<engine::AudioClip>& swing, const Hero_Parts& p);
    // The melee camera shake on the hero's own routines.
    void Heavy_melee_punch_kick(const Melee_Parts& m);
    // Finishing knock-back: the character dies without its knock-out, flies for a second
    // (the boost), then goes limp.
    engine::Routine fighting_force(engine::GameObject* enemy_object);
    // Time at a tenth for 0.1 s of game time, the physics step with it; the first routine to
    // end puts both back.
    engine::Routine slow_mo_effect(engine::AudioSource* audio);
    // The kick button: face the car in reach and play the kick.
    void super_kick(const Hero_Parts& p);
    // The kick's impact: the first traffic car at the right foot flies off; the button hides.
    void Super_Kick_Event(const Hero_Parts& p);

  private:
    engine::GameObject* limb(Melee_Hit::Limb l) const;
    const engine::Ref<engine::AudioClip>& impact_sound(Melee_Hit::Limb l) const;
    std::vector<engine::Collider*> query_scratch_;  // reused by the sphere query
};
