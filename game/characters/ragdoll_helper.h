#pragma once
// The ragdoll switch of a character or the hero. While `ragdolled` is set the body is limp and
// its own controls send no moves. For a character (a tag containing `must_have_enemy`) every
// activation after its set-up brings the body back animated: animator and brain on, layer
// "Enemy", agent at walking speed. That is what lets the pools re-use a body that died.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/foundation/vocabulary.h"

class EnemySubscribe;

class RagdollHelper : public engine::Behaviour {
    NIMBUS_COMPONENT(RagdollHelper, engine::Behaviour)
public:
    using RagdollState = ::RagdollState;

    bool ragdolled = false;  // the body is a ragdoll; locomotion and input leave it alone
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<EnemySubscribe> enemy_script;
    bool not_first_time = false;  // the set-up has run
    std::string must_have_enemy = kMustHaveEnemyDefault;

    void start() override;
    void on_enable() override;

    bool is_character() const { return is_character_tag(tag(), must_have_enemy); }
};
