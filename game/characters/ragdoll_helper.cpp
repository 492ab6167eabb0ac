#include "game/characters/ragdoll_helper.h"

#include "engine/core/game_object.h"
#include "game/characters/enemy_subscribe.h"

NIMBUS_REGISTER(RagdollHelper) {
    t.field("ragdolled", &RagdollHelper::ragdolled)
        .field("anim", &RagdollHelper::anim)
        .field("agent", &RagdollHelper::agent)
        .field("enemy_script", &RagdollHelper::enemy_script)
        .field("not_first_time", &RagdollHelper::not_first_time)
        .field("must_have_enemy", &RagdollHelper::must_have_enemy);
}

void RagdollHelper::start() {
    if (is_character()) enemy_script = get_component<EnemySubscribe>();
    agent = get_component<engine::NavMeshAgent>();
    anim = get_component<engine::Animator>();
    not_first_time = true;
}

void RagdollHelper::on_enable() {
    if (!not_first_time || !is_character()) return;
    if (engine::Animator* a = anim.get()) a->set_enabled(true);
    if (EnemySubscribe* b = enemy_script.get()) b->set_enabled(true);
    game_object()->set_layer(layer_slots::Enemy);
    ragdolled = false;
    if (engine::NavMeshAgent* a = agent.get()) a->speed = 0.5f;
}
