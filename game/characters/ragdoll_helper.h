#pragma once
// The ragdoll switch of a character or the hero, and the get-up blend back to animation.
//
// Writing `ragdolled` true (only from `animated`) lets the limb bodies under the object's first
// child fall freely with their colliders on, and stops the animator (and a character's brain).
// Writing it false (only from `ragdolled`) freezes the limbs where they lie and starts the
// get-up: the animator plays "GetUpFromBack" or "GetUpFromBelly" by how the hips lie, the
// root is moved under the lying hips and turned to the body's head-to-feet line during the
// first `mecanimToGetUpTransitionTime` seconds, and the hips blend from their lying pose into
// the animation over `ragdollToMecanimBlendTime` seconds.
//
// The component also knocks a character down when a fast rigid body strikes it (damage by the
// striking body's speed, a crime report, an alarm against the player who drove the car), and
// the hero when a very fast one does.
//
// A stale release never stands up a dead or defeated body: `player_retrive` does nothing while
// the body's health (the character's `health`, the hero's `player_health`) is 0 or below.
//
// Units: metres, seconds of game time, metres per second. References are the object's own
// components, found once at set-up; the limb arrays are collected once too.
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
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/foundation/vocabulary.h"

class EnemySubscribe;
class Generic_Health_System;

class RagdollHelper : public engine::Behaviour {
    NIMBUS_COMPONENT(RagdollHelper, engine::Behaviour)
public:
    using RagdollState = ::RagdollState;

    // Speeds of a striking body (m/s) and what they do to a character or the hero.
    static constexpr float kKnockDownSpeed = 7;    // above: a character falls (15 damage)
    static constexpr float kHardHitSpeed = 18;     // from: 30 damage
    static constexpr float kFatalHitSpeed = 30;    // from: 100 damage, no alarm
    static constexpr float kHeroFallSpeed = 60;    // above: the hero falls
    static constexpr int kHeroFallDamage = 5;
    static constexpr float kRecoverSeconds = 3;    // lying time before the damage lands
    static constexpr float kRecoverSecondsFatal = 5;  // the same for damage of 100 or more
    static constexpr float kUpperLayersDelay = 2.1f;  // upper animator layers return after the blend

    // One transform of the body and its world pose when the ragdoll was released.
    struct BodyPart {
        engine::Ref<engine::GameObject> transform;
        engine::Vec3 storedPosition;
        engine::Quat storedRotation;
        void visit_refs(const engine::RefVisitor& v) { v(transform); }
    };

    // Reads true unless the body is animated; writing switches the body (see above).
    class Switch {
    public:
        explicit Switch(RagdollHelper* owner) : owner_(owner) {}
        Switch(const Switch&) = delete;
        Switch& operator=(const Switch&) = delete;
        operator bool() const { return owner_->state != RagdollState::animated; }
        Switch& operator=(bool value) {
            owner_->set_ragdolled(value);
            return *this;
        }

    private:
        RagdollHelper* owner_;
    };

    RagdollHelper() = default;
    // A copy keeps the fields and gets its own switch.
    RagdollHelper(const RagdollHelper& o);

    // ---- fields, in declaration order
    RagdollState state = RagdollState::animated;
    float ragdollToMecanimBlendTime = 0.5f;          // scene
    engine::Ref<engine::AudioClip> human_collide_car;  // scene
    float mecanimToGetUpTransitionTime = 0.05f;
    engine::Ref<engine::AudioSource> audio_source;
    float ragdollingEndTime = -100;                  // game time of the release
    engine::Vec3 ragdolledHipPosition, ragdolledHeadPosition, ragdolledFeetPosition;
    std::vector<BodyPart> bodyParts;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<EnemySubscribe> enemy_script;
    engine::Ref<engine::CapsuleCollider> enemy_collider;
    engine::Ref<engine::Rigidbody> m_rigidbody;
    engine::Ref<Generic_Health_System> health_system;
    bool not_first_time = false;  // the set-up has run
    std::string must_have_enemy = kMustHaveEnemyDefault;
    std::vector<engine::Ref<engine::Rigidbody>> components;  // limb bodies
    std::vector<engine::Ref<engine::Collider>> colliders;    // limb colliders

    Switch ragdolled{this};

    // ---- engine entry points
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void late_update() override;
    void on_collision_enter(const engine::Collision& collision) override;

    // ---- operations
    void player_retrive();
    void ragdoll_to_anim_with_time();
    void patrolling_now();
    void delay();
    void setKinematic(bool newValue);
    void optimised_set_kinematic();
    engine::Routine recover_ragdoll(int damage);

    bool is_character() const { return is_character_tag(tag(), must_have_enemy); }
    bool is_player() const { return compare_tag(tags::Player); }

private:
    void set_ragdolled(bool value);
    void ragdoll_on();
    void ragdoll_off();
    void blend_step();
    void realign_root();
    void knock_down(const engine::Collision& collision, float speed);
    void hero_struck(const engine::Collision& collision, float speed);
    void kind_change();
    // The body's health now: the character's `health`, the hero's `player_health`; 1 when the
    // body has no health component (nothing to keep it down).
    float body_health() const;
    bool part_of_body(const engine::Transform* t) const;
    void hold_agent();
    void release_agent();
    bool agent_held_ = false;       // a fallen body keeps the agent from moving or turning it
    bool realigned_ = false;        // the root was turned by a lying pose in this get-up
    bool agent_moved_body_ = true;  // the agent's update_position and update_rotation before
    bool agent_turned_body_ = true;  // the fall
};
