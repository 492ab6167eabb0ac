#pragma once
// The animator state hooks shared by the hero's and the characters' controllers. Each acts on
// the object of the animator that entered or left its state and keeps no state of its own.
//   hit_reaction_end_behavior  on a hit reaction: its exit clears the trigger bool
//                              ("player_hit_impact" on the hero, "hit_impact" on anyone else)
//   reloading_Exit_Behaviour   on a reload state: entering stops a walker tagged exactly
//                              "Enemy"; leaving hands the clip to the hero's gun code (object
//                              tagged "Player") or lets that walker go on at speed 1
//   Shooting_over_beahiour     no callbacks
// Tag tests are exact: a character tagged "Enemy_Police" keeps its speed through a reload.
#include "engine/animation/controller.h"

class hit_reaction_end_behavior : public engine::StateHook {
public:
    void on_state_exit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

class reloading_Exit_Behaviour : public engine::StateHook {
public:
    void on_state_enter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void on_state_exit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

class Shooting_over_beahiour : public engine::StateHook {};
