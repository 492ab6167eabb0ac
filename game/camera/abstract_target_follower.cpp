/*
 * Three callbacks, the physics step, the late update and ManualUpdate, all run the same step and
 * tell it which one they are. The step first repairs the target and only then compares that mode
 * with the configured one, so the target is looked up again even from callbacks that do not move
 * the rig.
 */
#include "game/camera/abstract_target_follower.h"

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

NIMBUS_REGISTER(AbstractTargetFollower) {
    t.field("m_Target", &AbstractTargetFollower::m_Target)
        .field("m_AutoTargetPlayer", &AbstractTargetFollower::m_AutoTargetPlayer)
        .field("m_UpdateType", &AbstractTargetFollower::m_UpdateType)
        .field("targetRigidbody", &AbstractTargetFollower::targetRigidbody);
    t.method("ManualUpdate", &AbstractTargetFollower::ManualUpdate)
        .method("SetTarget", static_cast<void (AbstractTargetFollower::*)(engine::GameObject*)>(
                                 &AbstractTargetFollower::SetTarget));
}

void AbstractTargetFollower::start() {
    if (m_AutoTargetPlayer) FindAndTargetPlayer();
    // Comes after the player search so that a player found just now supplies the body; SetTarget
    // does not touch targetRigidbody.
    if (engine::GameObject* target = m_Target.get())
        targetRigidbody = target->get_component<engine::Rigidbody>();
}

void AbstractTargetFollower::fixed_update() {
    follow_step(UpdateType::FixedUpdate);
}
void AbstractTargetFollower::late_update() {
    follow_step(UpdateType::LateUpdate);
}
void AbstractTargetFollower::ManualUpdate() {
    follow_step(UpdateType::ManualUpdate);
}

void AbstractTargetFollower::follow_step(UpdateType mode) {
    engine::GameObject* target = m_Target.get();
    if (m_AutoTargetPlayer && (target == nullptr || !target->active_self())) FindAndTargetPlayer();
    // Inside a physics step the engine's frame time is the fixed step.
    if (m_UpdateType == mode) FollowTarget(engine::time::delta_time());
}

void AbstractTargetFollower::FollowTarget(float /*deltaTime*/) {}

void AbstractTargetFollower::FindAndTargetPlayer() {
    // When nothing carries the tag the current target stays as it is, and follow_step searches
    // again on its next call.
    if (engine::GameObject* player = engine::GameObject::find_with_tag("Player")) SetTarget(player);
}

void AbstractTargetFollower::SetTarget(engine::GameObject* newTransform) {
    m_Target = newTransform;
}

void AbstractTargetFollower::SetTarget(engine::Transform* newTransform) {
    m_Target = newTransform ? newTransform->game_object() : nullptr;
}
