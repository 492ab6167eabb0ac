/*
 * Aims the tracer once, in start, at the chest bone of the shared shot target and takes a first
 * scattered step; update then only carries it along its forward axis, so a target that moves later
 * is not chased.
 */
#include "game/characters/ai_towards_target.h"

#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "game/characters/enemy_subscribe.h"

using namespace engine;

NIMBUS_REGISTER(AI_towards_target) {
    t.field("speed", &AI_towards_target::speed).field("target", &AI_towards_target::target);
}

void AI_towards_target::start() {
    const GameObject* shot_at = EnemySubscribe::get_target_for_bullets_to_go_towards.get();
    const Animator* a = shot_at ? shot_at->get_component<Animator>() : nullptr;
    const Transform* chest = a ? a->bone(HumanBone::Chest) : nullptr;
    // With no target, animator or chest bone, the tracer keeps the rotation it was spawned with.
    if (chest) {
        target = chest->game_object();
        const Vec3 d = chest->position() - transform().position();
        // The limit is a squared length, so a chest within 0.1 mm, which gives no usable
        // direction, is skipped.
        if (d.sqr_magnitude() > 1e-8f) transform().set_rotation(look_rotation(d));
    }
    // The scatter of the shot that made this tracer, read once.
    transform().set_position(transform().position() +
                             (transform().forward() + EnemySubscribe::rotation_random_shoot) * speed * time::delta_time());
}

void AI_towards_target::update() {
    transform().set_position(transform().position() + transform().forward() * speed * time::delta_time());
}
