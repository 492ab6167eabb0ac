// The wanted level: crime reports raise it through cumulative thresholds, direct setters jump to
// a level, and a countdown in game time drops it straight back to zero. While it is above zero
// police loops place officers from the officer pool on pedestrian nodes out of the camera's
// view (soldiers at five stars), and the scene may call for police cars from three stars on.
#include <cstddef>

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

using engine::Collider;
using engine::GameObject;
using engine::Vec3;

namespace {
const Wanted_star_level& level_row(int level) { return kWantedStarLevels[static_cast<std::size_t>(level)]; }
int current_level() { return static_cast<int>(AI_Manager::police_star); }
}  // namespace

void AI_Manager::set_star_fill(float fill) {
    if (engine::Image* img = police_star_img.get()) img->set_fill_amount(fill);
}

void AI_Manager::set_wanted_level(int level, float countdown) {
    police_star = static_cast<five_star_police>(level);
    set_star_fill(level_row(level).fill);
    start_routine("Update_police_ai");
    timer_decrement_police_stars = countdown;
}

void AI_Manager::police_five_stars() {
    const int level = current_level();
    if (level >= 5) {
        // Every crime at five stars sets 20 s, which may shorten the 50 s given on reaching it.
        set_wanted_level(5, kCrimeAtFiveStarsCountdown);
        return;
    }
    // Below the threshold the crime only counts: the countdown keeps running as it was.
    if (counter_increment_star < level_row(level).crimes_before_next) {
        ++counter_increment_star;
        return;
    }
    set_wanted_level(level + 1, level_row(level + 1).countdown);
}

void AI_Manager::star_change_first() { set_wanted_level(1, level_row(1).countdown); }
void AI_Manager::star_change_secnd() { set_wanted_level(2, level_row(2).countdown); }
void AI_Manager::star_change_third() { set_wanted_level(3, level_row(3).countdown); }
void AI_Manager::star_change_fourth() { set_wanted_level(4, level_row(4).countdown); }
void AI_Manager::star_change_fifth() { set_wanted_level(5, level_row(5).countdown); }

void AI_Manager::wanted_countdown() {
    if (timer_decrement_police_stars <= 0) return;
    // Scaled game time: slow motion slows it and a time scale of 0 stops it.
    timer_decrement_police_stars -= engine::time::delta_time();
    if (timer_decrement_police_stars > 0) return;
    set_star_fill(0);
    counter_increment_star = 0;
    police_star = five_star_police::zero_star;
    officers_stand_down();
}

void AI_Manager::officers_stand_down() {
    // Officers have no path of their own: they went straight for the player. Without this they
    // would go on shooting at a hero nobody wants any more.
    constexpr float kPavementReach = 40;  // metres to the nearest pavement node
    std::vector<Collider*>& nodes = human_ai_path_nodes;
    for (const GameObjectRef& r : all_ai_police_characters_spawned) {
        GameObject* officer = r.get();
        if (!officer || !officer->active_in_hierarchy()) continue;
        auto* brain = officer->get_component<EnemySubscribe>();
        if (!brain || brain->ai_behaviour_action != AI_Behaviour_Actions::Melee_Fight_and_shooting) continue;
        brain->Change_behaviour_AI_from_shooting_Imediate();  // the gun away and its bools off
        if (engine::Animator* an = brain->m_Animator.get()) an->set_bool(anim::Melee_attack, false);
        brain->ai_behaviour_action = AI_Behaviour_Actions::Wander;
        brain->target = nullptr;
        const Vec3 at = officer->transform().position();
        engine::physics::overlap_sphere(at, kPavementReach, nodes, mask_for_humanai_path);
        GameObject* nearest = nullptr;
        float best = kPavementReach * kPavementReach;
        for (Collider* n : nodes) {
            if (!n) continue;
            const float d = (n->transform().position() - at).sqr_magnitude();
            if (d < best) best = d, nearest = n->game_object();
        }
        nodes.clear();
        engine::Transform* loop = nearest ? nearest->transform().parent() : nullptr;
        if (!loop) continue;
        hand_path_node(*officer, loop->game_object(), nearest->transform().sibling_index());
        brain->path = loop->game_object()->get_component<Path_maker>();
        brain->target = nearest;
    }
}

engine::Routine AI_Manager::Update_police_ai() {
    std::vector<Collider*>& nodes = human_ai_path_nodes;
    engine::physics::overlap_sphere(transform().position(), static_cast<float>(radius_for_creating_ai_humans), nodes,
                                    mask_for_humanai_path);
    for (Collider* node : nodes) {
        if (!node || once_police_ai || node_in_view(*node)) continue;
        Create_police_man_intelligently(node->game_object());
        once_police_ai = true;
        break;
    }
    nodes.clear();
    const int level = current_level();
    if (level == 0) co_return;
    co_await engine::wait_seconds(level <= 2 ? 5.0f : 4.0f);
    if (current_level() > 0) {
        once_police_ai = false;
        start_routine("Update_police_ai");
    } else {
        set_star_fill(0);
    }
}

void AI_Manager::Create_police_man_intelligently(GameObject* current_node) {
    if (!current_node) return;
    const Vec3 at = current_node->transform().position();
    if (engine::physics::overlap_sphere(at, radius_avoid_near_human, avoid_near_obstacle, mask_for_near_human) > 0) {
        avoid_near_obstacle.clear();
        create_human_or_not = false;
        return;
    }
    // Not cleared first: a request soon after an accepted one counts the same officers again.
    for (const GameObjectRef& r : all_ai_police_characters_spawned)
        if (const GameObject* g = r.get(); g && g->active_in_hierarchy()) ++traffic_police_counter;
    if (Police_human < traffic_police_counter) {
        create_human_or_not = false;
        traffic_police_counter = 0;
        return;
    }
    create_human_or_not = true;
    const bool soldiers = police_star == five_star_police::fifth_star;
    const char* wanted_tag = soldiers ? tags::Enemy_Army : tags::Enemy_Police;
    GameObject* officer = nullptr;
    for (const GameObjectRef& r : all_ai_police_characters_spawned) {
        GameObject* g = r.get();
        if (g && !g->active_self() && g->compare_tag(wanted_tag)) {
            officer = g;
            break;
        }
    }
    if (!officer) return;
    officer->transform().set_position(at);
    officer->set_active(true);
    auto* brain = officer->get_component<EnemySubscribe>();
    if (!brain) return;
    brain->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
    brain->define_statically_target(Player.get());
    (soldiers ? brain->can_shoot_big_guns : brain->can_shoot_short_guns) = true;
    brain->bullets_spawn_again_when_finished_and_respawn_enemy();
}

void AI_Manager::Create_police_cars_smartly(GameObject* current_node) {
    const int level = current_level();
    if (level == 1 || level == 2) {
        start_routine("Update_police_ai");
        once = true;
        return;
    }
    if (level < 3 || !current_node) return;
    if (count_police_active_cars >= level_row(level).police_car_limit) {
        if (level == 5) once = true;
        return;
    }
    const GameObject* tmpl = police_cars_ai.empty() ? nullptr : police_cars_ai.front().get();
    if (!tmpl) return;
    GameObject* car = engine::instantiate(*tmpl, current_node->transform().position(), engine::Quat::identity());
    car->set_active(true);
    cop_car = car;
    if (auto* ai = car->get_component<main_car_ai_script>()) ai->police_car = true;
    ++count_police_active_cars;
    start_routine("Update_police_ai");
    once = true;
}
