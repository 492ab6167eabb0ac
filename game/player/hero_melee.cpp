#include "game/player/hero_melee.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_shared.h"

using namespace engine;
using player_detail::set_bool;

void Hero_Melee::start_attack(const Hero_Parts& p) {
    set_bool(p.animator, anim::Melee_attack, true);
    melee_attack = true;
}

void Hero_Melee::melee_target_scan(const Hero_Parts& p) {
    if (!p.self) return;
    const Vec3 here = p.self->position();
    const int enemy_layer = layers::index_of(layer_names::Enemy);
    physics::overlap_sphere(here, 3.0f, query_scratch_, layers::bit(enemy_layer));
    collider_judge_hurt_box.clear();
    for (Collider* c : query_scratch_) {
        collider_judge_hurt_box.emplace_back(c);
        if (!is_character_tag(c->tag(), must_have_enemy)) continue;
        float d = (c->transform().position() - here).sqr_magnitude();
        if (d < distance_near_enemy_melee) {
            distance_near_enemy_melee = d;
            player_shared.nearest_enemy_target_melee = c->game_object();
        }
    }
}

void Hero_Melee::hold_combo(const Hero_Parts& p) {
    switch (melee_combo_selected) {
        case Melee_Combos_Selection::melee_combo1:
            break;
        case Melee_Combos_Selection::melee_combo2:
            set_bool(p.animator, anim::Melee_Combo2, true);
            break;
        case Melee_Combos_Selection::melee_combo3:
            set_bool(p.animator, anim::Melee_Combo3, true);
            break;
        case Melee_Combos_Selection::melee_combo4:
            set_bool(p.animator, anim::Melee_Combo4, true);
            break;
    }
}

void Hero_Melee::release(const Hero_Parts& p) {
    for (const char* b :
         {anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3, anim::Melee_Combo4})
        set_bool(p.animator, b, false);
    distance_near_enemy_melee = std::numeric_limits<float>::infinity();
    player_shared.nearest_enemy_target_melee = nullptr;
    set_bool(p.animator, anim::Melee_attack, false);
    melee_attack = false;
}

void Hero_Melee::car_in_reach(Collider& car) {
    player_detail::set_active(kick_btn, true);
    trigger_object_hitting_car = car.game_object();
}

void Hero_Melee::knock_back_boost() {
    RagdollHelper* hit_ragdoll = cache_ragdoll_helper_check_body_collision.get();
    Rigidbody* hit_body = cache_rigidbody_enemy.get();
    if (fighting_fantasy && hit_ragdoll && !hit_ragdoll->ragdolled && hit_body)
        hit_body->add_force(hit_body->velocity() * 40.0f * time::delta_time(), ForceMode::Impulse);
}
