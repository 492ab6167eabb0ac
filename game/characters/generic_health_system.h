#pragma once
// A character's health: hit points, four damage entry points that differ in how a killing blow
// looks (the knock-out state, a finishing blow, a ragdoll, the animator's death flag), and the
// death steps they share: a money pickup worth the character's price, the gun put away, the
// mission report, and the body put to rest five seconds later for the pool to re-use.
//
// A character dies once per life: every entry point subtracts its damage, but runs its death
// steps only when the health was 1 or more before the call, so a corpse hit again drops no
// second pickup and sends no second report. A life starts at each activation; the delayed
// `Enemy_Off` of an earlier life does nothing to the next one.
//
// Units: hit points, game seconds. References are the object's own components; the component
// creates only the money copies (the pickup destroys itself when collected).
#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

class EnemySubscribe;
class RagdollHelper;

class Generic_Health_System : public engine::Behaviour {
    NIMBUS_COMPONENT(Generic_Health_System, engine::Behaviour)
public:
    static constexpr float kEnemyOffDelay = 5.0f;  // game seconds from death to rest

    // One value for all characters: each set-up writes its scene health here and reads it
    // back, so it holds the scene health of the component set up last.
    static inline std::int32_t this_object_default_health_save = 0;

    std::int32_t health = 0;  // scene start value; 0 or below is dead
    engine::Ref<engine::Animator> m_anim;
    engine::Ref<RagdollHelper> ragdoll_script;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<EnemySubscribe> enemy_subscribe;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::CapsuleCollider> collider_capsule;
    engine::Ref<engine::GameObject> money_pay_off;  // scene: the pickup template (tag "Money")

    // Lives: counted at each activation after set-up; a death is remembered with its life and
    // the game time its rest is due.
    std::int32_t life = 0;
    std::int32_t died_in_life = -1;
    double enemy_off_due = 0;

    void start() override;
    void on_enable() override;
    void on_disable() override;

    // The activation step: full shared health once the set-up has run. The brain calls it
    // too, before it reads the health, so the order of activation on the object never matters.
    void restore_health();

    void health_system_AI_Melee_Death(int damage);
    void health_system_AI_Melee_force_fantacy_Death();
    void health_system_ai_ragdoll(int damage);
    void health_system_AI(int damage);
    void Enemy_Off();

    bool dead_this_life() const { return died_in_life == life; }

private:
    void drop_money();
    void put_gun_away();
    void report_to_mission();
    void schedule_enemy_off();
    void disable_brain();
    bool restored_this_life_ = false;
};
