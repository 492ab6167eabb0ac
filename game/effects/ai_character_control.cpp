/*
 * Sends the agent to the target's current position each frame, so a moving target is followed.
 * SetTarget only stores the reference; the next update acts on it.
 */
#include "game/effects/ai_character_control.h"

NIMBUS_REGISTER(AICharacterControl) {
    t.field("target", &AICharacterControl::target).field("agent", &AICharacterControl::agent);
    t.method("SetTarget", &AICharacterControl::SetTarget);
}

void AICharacterControl::start() {
    agent = get_component<engine::NavMeshAgent>();
}

void AICharacterControl::update() {
    engine::NavMeshAgent* a = agent.get();
    engine::GameObject* t = target.get();
    // Without a target the agent's last destination stands, as nothing here clears it.
    if (a == nullptr || t == nullptr || !a->enabled()) return;
    a->set_destination(t->transform().position());
}

void AICharacterControl::SetTarget(engine::GameObject* new_target) {
    target = new_target;
}
