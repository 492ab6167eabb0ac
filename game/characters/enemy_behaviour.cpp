// The brain's behaviour steps (Wander, Fight, Fear), the alarm that switches characters
// between them, and flight destinations on the navigation mesh.
#include "engine/navigation/navigation.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "game/characters/enemy_subscribe.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/path_maker.h"

using namespace engine;

void EnemySubscribe::put_to_rest() {
    if (destroyed_at_rest) engine::destroy(game_object());
    else game_object()->set_active(false);
}

Camera* EnemySubscribe::current_main_camera() const {
    // The camera taken on creation while it still is the main one; a search of the scene only
    // when it has gone (a search every frame would cost every walker a scan of the tags).
    Camera* c = cam.get();
    if (c && c->is_active_and_enabled() && c->compare_tag("MainCamera")) return c;
    return Camera::main();
}

bool EnemySubscribe::base_layer_grounded() const {
    const Animator* an = m_Animator.get();
    return an && an->is_in_state(anim::Grounded, 0);
}

void EnemySubscribe::Check_Waypoint_Distance_AI_character() {
    const bool forward = ai_behaviour_wandering == AI_Behaviour_Wander::Wandering_forward;
    if (Path_maker* p = path.get()) {
        const auto& nodes = p->optimized_list_of_nodes;
        const int n = static_cast<int>(nodes.size());
        if (n > 0) {
            // The index may come from outside (a pool); the loop is walked modulo its length.
            currentnode = ((currentnode % n) + n) % n;
            GameObject* node = nodes[static_cast<std::size_t>(currentnode)].get();
            if (node) {
                distance_between_two_objects = node->transform().position() - transform().position();
                distance_measure = distance_between_two_objects.sqr_magnitude();
                sqr_root_distance = distance_between_two_objects.magnitude();
                if (sqr_root_distance < 3.0f) {
                    if (forward) currentnode = currentnode == n - 1 ? 0 : currentnode + 1;
                    else currentnode = currentnode == 0 ? n - 1 : currentnode - 1;
                    target = nodes[static_cast<std::size_t>(currentnode)].get();
                }
            }
        }
    }
    // A forward walker gets a margin of 30 beyond the rest radius; a backward walker none,
    // measured from whichever camera is the main one now.
    const float limit = static_cast<float>(radius_to_destroy_human) + (forward ? 30.0f : 0.0f);
    const float d = camera_distance(forward ? cam.get() : current_main_camera());
    if (d > limit) {
        target = nullptr;
        put_to_rest();
    }
}

void EnemySubscribe::wander_step() {
    NavMeshAgent* a = agent.get();
    if (!a || !start_method_has_passed || mission_enemy) return;
    Check_Waypoint_Distance_AI_character();
    GameObject* t = target.get();
    if (!t || !game_object()->active_self()) return;
    a->set_destination(t->transform().position());
    if (a->remaining_distance() > a->stopping_distance) {
        TP_character_ai.m_AnimSpeedMultiplier = 1.0f;
        a->speed = 0.5f;
        Move(a->desired_velocity(), false, false);
    } else {
        Move(Vec3::zero(), false, false);
    }
}

void EnemySubscribe::fight_step() {
    const float d = camera_distance(cam.get());
    if (d > static_cast<float>(radius_to_destroy_human) + 20.0f || Player_Tps_Controller::retrieve_now) {
        target = nullptr;
        if (!mission_enemy) put_to_rest();
        return;
    }
    GameObject* t = target.get();
    NavMeshAgent* a = agent.get();
    if (!t || !a) return;
    a->set_destination(t->transform().position());
    a->stopping_distance = 2.0f;
    Animator* an = m_Animator.get();
    if (a->remaining_distance() > a->stopping_distance) {
        // Chase.
        TP_character_ai.m_AnimSpeedMultiplier = 1.0f;
        a->speed = 0.9f;
        if (CapsuleCollider* cap = m_Capsule.get()) cap->set_radius(collider_of_enemy_when_fight_radius);
        if (an) an->set_bool(anim::Melee_attack, false);
        go_near_to_target = false;
        // Officers and gangsters shoot with a short gun, soldiers with a long one. The ranged
        // step decides the stopping distance this frame's steering uses: the agent re-plans on
        // every new destination and reads its stopping distance at once, so the step runs
        // before the move reads the agent's wish (a shooter with a clear line brakes at its
        // own distance).
        const bool short_shooter =
            (types_of_ai == AI_Types::Police_AI || types_of_ai == AI_Types::Gangster_AI) && can_shoot_short_guns;
        const bool long_shooter = types_of_ai == AI_Types::Army_AI && can_shoot_big_guns;
        if (short_shooter || long_shooter) ranged_step(short_shooter);
        Move(a->desired_velocity(), false, false);
    } else {
        // Close in: stand and fight with fists.
        a->speed = 0.0f;
        Move(Vec3::zero(), false, false);
        if (an) an->set_bool(anim::Melee_attack, true);
        melee_cycle();
    }
}

void EnemySubscribe::fear_step() {
    NavMeshAgent* a = agent.get();
    if (!a) return;
    // Runners rest beyond the rest radius with no margin, mission characters too; the step
    // goes on for this frame.
    if (camera_distance(cam.get()) > static_cast<float>(radius_to_destroy_human)) {
        target = nullptr;
        put_to_rest();
    }
    if (target_pos == Vec3::zero()) {
        if (base_layer_grounded()) target_pos = RandomNavSphere(transform().position(), 80.0f, GroundLayer);
        return;
    }
    if (!game_object()->active_self() || !base_layer_grounded()) return;
    a->set_destination(target_pos);
    if (a->remaining_distance() > a->stopping_distance) {
        a->speed = 1.5f;
        TP_character_ai.m_AnimSpeedMultiplier = 1.2f;
        Move(a->desired_velocity(), false, false);
    } else {
        // Arrived (or the point was off the mesh): pick a new one next frame.
        Move(Vec3::zero(), false, false);
        target_pos = Vec3::zero();
    }
}

Vec3 EnemySubscribe::RandomNavSphere(Vec3 origin, float distance, std::uint32_t layermask) {
    const Vec3 point = origin + random::inside_unit_sphere() * distance;
    NavHit hit;
    navigation::sample_position(point, distance, layermask, &hit);
    return hit.position;
}

void EnemySubscribe::alarm_against_player(int surrounding_radius) {
    which_action_behaviour_should_perform_next(target_player.get(), surrounding_radius);
}

void EnemySubscribe::which_action_behaviour_should_perform_next(GameObject* fighter,
                                                                int surrounding_radius) {
    // 1. The neighbour scan, once per activation.
    if (!just_one_time) {
        std::vector<Collider*> found;
        physics::overlap_sphere(transform().position(), static_cast<float>(surrounding_radius), found,
                                Enemy_Layer);
        surrounding_ai.assign(found.begin(), found.end());
        for (Collider* c : found) {
            if (!is_character_tag(c->tag(), must_have_enemy)) continue;
            EnemySubscribe* other = c->get_component<EnemySubscribe>();
            if (!other) continue;
            if (other->run_away) {
                other->ai_behaviour_action = AI_Behaviour_Actions::Fear_and_run;
                Random_sound_picker_run();
            } else if (other->can_fight || other->can_shoot_short_guns || other->can_shoot_big_guns) {
                other->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
                if (fighter) other->target = fighter;
                Random_sound_picker_action();
            }
        }
        just_one_time = true;
    }
    // 2. Its own reaction; soldiers and thugs react only through the scan.
    switch (types_of_ai) {
        case AI_Types::Gangster_AI:
            if (can_fight || can_shoot_short_guns) {
                ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
                if (fighter) target = fighter;
            }
            break;
        case AI_Types::Police_AI:
            if (can_shoot_short_guns) {
                ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
                target = fighter ? fighter : target_player.get();
            }
            break;
        case AI_Types::Civilian_AI:
            if (run_away) {
                ai_behaviour_action = AI_Behaviour_Actions::Fear_and_run;
            } else if (can_fight) {
                ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
                if (fighter) target = fighter;
            }
            break;
        default: break;
    }
}
