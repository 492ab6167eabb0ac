/*
 * Changes an animator bool or the agent's speed as an animation state begins or ends, with the tag
 * on the animator's object choosing what happens. The agent is looked up on each call, and an
 * object without one is passed over.
 */
#include "game/characters/state_hooks.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/foundation/vocabulary.h"

using namespace engine;

void hit_reaction_end_behavior::on_state_exit(Animator& animator, const AnimatorStateInfo&) {
    animator.set_bool(animator.compare_tag(tags::Player) ? anim::player_hit_impact : anim::hit_impact, false);
}

void reloading_Exit_Behaviour::on_state_enter(Animator& animator, const AnimatorStateInfo&) {
    if (!animator.compare_tag(tags::Enemy)) return;
    if (auto* agent = animator.get_component<NavMeshAgent>()) agent->speed = 0;
}

void reloading_Exit_Behaviour::on_state_exit(Animator& animator, const AnimatorStateInfo&) {
    if (animator.compare_tag(tags::Player)) {
        // By name: the hero's gun code registers the hand-over.
        animator.game_object()->send_message("After_reload_bullets_added");
    } else if (animator.compare_tag(tags::Enemy)) {
        // The speed from before the reload is not stored, so a fixed value is written here.
        if (auto* agent = animator.get_component<NavMeshAgent>()) agent->speed = 1;
    }
}
