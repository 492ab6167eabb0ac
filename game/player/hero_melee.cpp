/*
 * Turns an unarmed attack into blows: a held attack finds a target, combo bools drive the
 * animator, and named hit operations do the damage. The chosen target lives in player_shared,
 * where the scan writes it, the turn and the lunge read it, and release clears it. A hit row found
 * by name says which limb strikes, how wide and how hard, and one routine applies it to each
 * collider found there. Flinging blows also leave the struck body and ragdoll in cached
 * references, which the boost uses while the knock-back routine keeps its flag on. The sphere
 * queries share one scratch vector, so its raw pointers hold only until the next query.
 */
#include "game/player/hero_melee.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_crimes.h"
#include "game/player/player_shared.h"

using namespace engine;
using player_detail::set_bool;

void Hero_Melee::start_attack(const Hero_Parts& p) {
    set_bool(p.animator, anim::Melee_attack, true);
    melee_attack = true;
}

// Compares against the distance kept from earlier scans, not a fresh one. With 4.0 stored for a
// character 2 m away, another at 2.5 m (6.25) is not taken even if the first has since moved off,
// until release resets the distance.
void Hero_Melee::melee_target_scan(const Hero_Parts& p) {
    if (!p.self) return;
    const Vec3 here = p.self->position();
    const int enemy_layer = layers::index_of(layer_names::Enemy);
    physics::overlap_sphere(here, 3.0f, query_scratch_, layers::bit(enemy_layer));
    collider_judge_hurt_box.clear();
    for (Collider* c : query_scratch_) {
        collider_judge_hurt_box.emplace_back(c);
        // The list above keeps the colliders that fail this test; they just cannot become the
        // target.
        if (!is_character_tag(c->tag(), must_have_enemy)) continue;
        float d = (c->transform().position() - here).sqr_magnitude();
        if (d < distance_near_enemy_melee) {
            distance_near_enemy_melee = d;
            player_shared.nearest_enemy_target_melee = c->game_object();
        }
    }
}

// Bools are only switched on here. If the selection changes during a hold, the earlier combo's
// bool stays set until release clears all four.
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
    // Infinity lets the first character of the next attack win whatever its distance. Left at the
    // old value, a new attack could only pick someone closer than the last target. Distance and
    // target must be reset together.
    distance_near_enemy_melee = std::numeric_limits<float>::infinity();
    player_shared.nearest_enemy_target_melee = nullptr;
    set_bool(p.animator, anim::Melee_attack, false);
    melee_attack = false;
}

void Hero_Melee::car_in_reach(Collider& car) {
    player_detail::set_active(kick_btn, true);
    trigger_object_hitting_car = car.game_object();
}

// The push follows the body's current velocity, so it speeds up a flight but cannot start one: a
// body at rest gets nothing. At a 0.02 s step the impulse is 0.8 times the velocity, which adds
// 80% to the speed of a body of mass 1.
void Hero_Melee::knock_back_boost() {
    RagdollHelper* hit_ragdoll = cache_ragdoll_helper_check_body_collision.get();
    Rigidbody* hit_body = cache_rigidbody_enemy.get();
    if (fighting_fantasy && hit_ragdoll && !hit_ragdoll->ragdolled && hit_body)
        hit_body->add_force(hit_body->velocity() * 40.0f * time::delta_time(), ForceMode::Impulse);
}

// Built on the first call and kept for the whole run, so the row pointers that find_hit gives out
// stay valid.
const std::vector<Melee_Hit>& Hero_Melee::hits() {
    using L = Melee_Hit::Limb;
    using H = Melee_Hit::Heavy;
    // One blow a line, as the combo clips' table reads.
    // clang-format off
    static const std::vector<Melee_Hit> table = {
        {.name = "LeftPunchHitAnim", .limb = L::Left_hand, .radius = 0.15f, .reaction = anim::Hit_Front_Weak, .on_root = false, .damage = 10, .shake = true, .heavy = H::none},
        {.name = "LeftPunchHitRoundAnim", .limb = L::Left_hand, .radius = 0.15f, .reaction = anim::Hit_High_Front_Right_Medium, .on_root = true, .damage = 10, .shake = true, .heavy = H::none},
        {.name = "Hit_Rabbit_Punch_Left", .limb = L::Left_hand, .radius = 0.15f, .reaction = anim::Hit_Hight_Left_Weak, .on_root = true, .damage = 10, .shake = false, .heavy = H::none},
        {.name = "RightPunchHitAnim", .limb = L::Right_hand, .radius = 0.15f, .reaction = anim::Hit_Front_Medium, .on_root = false, .damage = 10, .shake = true, .heavy = H::none},
        {.name = "Right_Punch_Overhand", .limb = L::Right_hand, .radius = 0.15f, .reaction = anim::Hit_Front_MidFront_Medium, .on_root = false, .damage = 15, .shake = true, .heavy = H::none},
        {.name = "Hit_Rabbit_Punch_Right", .limb = L::Right_hand, .radius = 0.15f, .reaction = anim::Hit_Hight_Right_Weak, .on_root = false, .damage = 15, .shake = false, .heavy = H::none},
        {.name = "LeftKickMidHitAnim", .limb = L::Left_foot, .radius = 0.15f, .reaction = anim::Hit_MidLeft_Weak, .on_root = false, .damage = 20, .shake = true, .heavy = H::none},
        {.name = "LeftKickMidComboHitAnim", .limb = L::Left_foot, .radius = 0.15f, .reaction = anim::Hit_MidLeft_Stagger, .on_root = false, .damage = 20, .shake = true, .heavy = H::none},
        {.name = "RightKickUpperHitAnim", .limb = L::Right_foot, .radius = 0.15f, .reaction = anim::Hit_HighUpper_Weak, .on_root = false, .damage = 20, .shake = true, .heavy = H::none},
        {.name = "RightKickMidHitAnim", .limb = L::Right_foot, .radius = 0.15f, .reaction = anim::Hit_Mid_Kick_Right_Weak, .on_root = false, .damage = 20, .shake = true, .heavy = H::none},
        {.name = "Mid_kickRound_left", .limb = L::Left_foot, .radius = 0.15f, .reaction = anim::Back_Force_KO, .on_root = false, .damage = 20, .shake = true, .heavy = H::fling},
        {.name = "Superpunch_Right", .limb = L::Right_hand, .radius = 0.15f, .reaction = anim::Back_Force_KO, .on_root = false, .damage = 20, .shake = true, .heavy = H::fling},
        {.name = "Hit_Right_Kick_Uppercut", .limb = L::Right_foot, .radius = 0.2f, .reaction = anim::UpperKO_Flip, .on_root = false, .damage = 20, .shake = true, .heavy = H::fling},
        {.name = "RightKickDownHitAnim", .limb = L::Right_foot, .radius = 0.15f, .reaction = anim::Down_Back_KO, .on_root = false, .damage = 20, .shake = true, .heavy = H::down},
        {.name = "RightKickLowRoundHitAnim", .limb = L::Right_foot, .radius = 0.2f, .reaction = anim::Low_KO_Right, .on_root = false, .damage = 20, .shake = true, .heavy = H::down},
    };
    // clang-format on
    return table;
}

// Compares the text, not the pointers, and case matters. An unknown name gives null, which the
// caller must test before passing a row to hit.
const Melee_Hit* Hero_Melee::find_hit(const std::string& name) {
    for (const Melee_Hit& h : hits())
        if (name == h.name) return &h;
    return nullptr;
}

GameObject* Hero_Melee::limb(Melee_Hit::Limb l) const {
    switch (l) {
        case Melee_Hit::Limb::Left_hand:
            return Left_hand.get();
        case Melee_Hit::Limb::Right_hand:
            return Right_hand.get();
        case Melee_Hit::Limb::Left_foot:
            return Left_foot.get();
        case Melee_Hit::Limb::Right_foot:
            return Right_foot.get();
    }
    return nullptr;
}

// Right_foot leaves the switch and shares the final return, so there is a reference to give back
// on each path.
const Ref<AudioClip>& Hero_Melee::impact_sound(Melee_Hit::Limb l) const {
    switch (l) {
        case Melee_Hit::Limb::Left_hand:
            return left_punch_hit_audio;
        case Melee_Hit::Limb::Right_hand:
            return right_punch_hit_audio;
        case Melee_Hit::Limb::Left_foot:
            return left_kick_hit_audio;
        case Melee_Hit::Limb::Right_foot:
            break;
    }
    return right_kick_hit_audio;
}

void Hero_Melee::face_target(const Hero_Parts& p) {
    if (melee_combo_selected != Melee_Combos_Selection::melee_combo2 &&
        melee_combo_selected != Melee_Combos_Selection::melee_combo3)
        return;
    GameObject* target = player_shared.nearest_enemy_target_melee.get();
    if (!target || !p.self) return;
    auto* health = target->get_component<Generic_Health_System>();
    if (!health || health->health <= 0) return;
    lookPos = target->transform().position() - p.self->position();
    // Without the height difference the hero turns about the vertical axis only and does not lean
    // toward a target on higher or lower ground.
    lookPos.y = 0;
    // A target straight above or below leaves a zero vector, which has no direction to build a
    // rotation from.
    if (lookPos.sqr_magnitude() <= 0.0f) return;
    rotation = look_rotation(lookPos);
    // The factor reaches 1 at a step of 0.004 s and is 5 at 0.02 s, so the turn finishes in one
    // call; a step of 0.002 s gives 0.5 and covers half of it.
    p.self->set_rotation(slerp(p.self->rotation(), rotation, time::delta_time() * kTurnRate));
}

void Hero_Melee::Heavy_melee_punch_kick(const Melee_Parts& m) {
    if (m.hero.owner && m.shaker) m.hero.owner->start_routine(m.shaker->shake_melee(0.1f));
}

void Hero_Melee::hit(const Melee_Hit& h, const Melee_Parts& m) {
    GameObject* from = limb(h.limb);
    if (!from) return;
    const Vec3 at = from->transform().position();
    physics::overlap_sphere(at, h.radius, query_scratch_,
                            layers::bit(layers::index_of(layer_names::Enemy)));
    // The loop runs over references rather than the raw scratch pointers, so a collider removed by
    // an earlier blow shows up as null instead of being used.
    hit_front_hurt_boxes.assign(query_scratch_.begin(), query_scratch_.end());
    GameObject* hero = m.hero.self ? m.hero.self->game_object() : nullptr;
    for (const Ref<Collider>& found : hit_front_hurt_boxes) {
        Collider* c = found.get();
        if (!c) continue;  // an earlier blow of this call put it to rest
        GameObject* object = c->game_object();
        // The two can differ only for rows with on_root, and in the table those are light hits.
        // The body, ragdoll, capsule and knock-back steps use the collider's own object, so a
        // heavy row with on_root would split its effects between two objects.
        GameObject* who = h.on_root ? c->transform().root().game_object() : object;
        player_detail::play_on(m.hero.audio, impact_sound(h.limb));
        auto* animator = who->get_component<Animator>();
        if (h.heavy == Melee_Hit::Heavy::none) {
            if (animator) animator->play(h.reaction);
        } else {
            if (h.heavy == Melee_Hit::Heavy::fling) {
                // With several characters struck, the last one overwrites the others and alone
                // gets the boost. A missing component stores null, and the boost then does
                // nothing.
                cache_rigidbody_enemy = object->get_component<Rigidbody>();
                cache_ragdoll_helper_check_body_collision = object->get_component<RagdollHelper>();
            }
            if (auto* capsule = object->get_component<CapsuleCollider>())
                capsule->set_enabled(false);
        }
        if (m.hero.self) {
            Vec3 face = m.hero.self->position();
            face.y = who->transform().position().y;  // turns, never tilts
            who->transform().look_at(face);
        }
        if (h.shake) Heavy_melee_punch_kick(m);
        if (m.view) m.view->camera_instant_default();
        if (ParticleSystem* blood = melee_blood.get()) {
            blood->transform().set_position(at);
            blood->play();
        }
        auto* health = who->get_component<Generic_Health_System>();
        if (health) health->health_system_AI_Melee_Death(h.damage);
        auto* brain = who->get_component<EnemySubscribe>();
        // Light hits end here, so they bring no slow motion and report no crime.
        if (h.heavy == Melee_Hit::Heavy::none) {
            if (brain) brain->which_action_behaviour_should_perform_next(hero, kAlarmRadius);
            continue;
        }
        // Health is read after the damage call above, so the test sees what this blow left. Moved
        // before it, a character killed by the blow would still play the reaction.
        if (animator && health && health->health > 0) animator->play(h.reaction);
        if (m.hero.owner) m.hero.owner->start_routine(slow_mo_effect(m.hero.audio));
        if (h.heavy == Melee_Hit::Heavy::down && animator && health)
            animator->set_int(anim::Health, health->health);
        // The alarm goes before the knock-back, so the Death action set by fighting_force is the
        // later write and is not replaced by the alarm's choice.
        if (brain) brain->which_action_behaviour_should_perform_next(hero, kAlarmRadius);
        if (h.heavy == Melee_Hit::Heavy::fling && m.hero.owner)
            m.hero.owner->start_routine(fighting_force(object));
        player_detail::report_crime();
    }
}

void Hero_Melee::swing_start(const Ref<AudioClip>& swing, const Hero_Parts& p) {
    GameObject* target = player_shared.nearest_enemy_target_melee.get();
    if (target && p.self) {
        const Vec3 to = target->transform().position();
        if ((to - p.self->position()).magnitude() > kLungeStopDistance) {
            if (auto* agent = target->get_component<NavMeshAgent>()) agent->speed = 0;
            // One step per call, not a full approach: at 0.02 s it covers 1 m, so a target 3 m
            // away is then 2 m away. From 1.5 m the same step ends at 0.5 m, since the stop
            // distance only decides whether to lunge.
            p.self->set_position(
                move_towards(p.self->position(), to, time::delta_time() * kLungeSpeed));
        }
    }
    player_detail::play_on(p.audio, swing);
}

Routine Hero_Melee::fighting_force(GameObject* enemy_object) {
    // The character can be gone by the time the wait ends, so the routine holds a reference it can
    // test again instead of the raw pointer.
    Ref<GameObject> enemy = enemy_object;
    if (!enemy) co_return;
    if (auto* brain = enemy->get_component<EnemySubscribe>())
        brain->ai_behaviour_action = AI_Behaviour_Actions::Death;
    fighting_fantasy = true;
    if (auto* health = enemy->get_component<Generic_Health_System>())
        health->health_system_AI_Melee_force_fantacy_Death();
    co_await wait;
    // Cleared before the null check; the other way round, a character that vanished during the
    // wait would leave the boost on.
    fighting_fantasy = false;
    if (!enemy) co_return;
    if (auto* ragdoll = enemy->get_component<RagdollHelper>()) ragdoll->ragdolled = true;
}

Routine Hero_Melee::slow_mo_effect(AudioSource* audio) {
    player_detail::play_on(audio, Slowmotion_soundeffect);
    time::set_time_scale(kSlowMotionScale);
    // At a scale of 0.1 the step becomes 0.002 s, which keeps 50 physics steps per real second, so
    // motion stays smooth while slowed.
    time::set_fixed_delta_time(time::time_scale() * kPhysicsStep);
    // The wait counts game time, so 0.1 s at a tenth of the speed lasts about one real second.
    co_await WaitForSeconds(kSlowMotionSeconds);
    time::set_time_scale(1.0f);
    time::set_fixed_delta_time(kPhysicsStep);
}

// The kick plays even when no car is held; only the turn needs one.
void Hero_Melee::super_kick(const Hero_Parts& p) {
    GameObject* car = trigger_object_hitting_car.get();
    if (car && p.self) {
        Vec3 face = car->transform().position();
        face.y = p.self->position().y;
        p.self->look_at(face);
    }
    if (p.animator) p.animator->play(anim::SuperKick);
}

void Hero_Melee::Super_Kick_Event(const Hero_Parts& p) {
    GameObject* foot = Right_foot.get();
    if (foot && p.self) {
        // No layer mask is given, so the query can return anything near the foot and the tag test
        // below has to pick out the cars.
        physics::overlap_sphere(foot->transform().position(), 0.3f, query_scratch_);
        hit_front_hurt_boxes.assign(query_scratch_.begin(), query_scratch_.end());
        for (Collider* c : query_scratch_) {
            if (!c->compare_tag(tags::AI_Cars)) continue;
            // The lift is added after normalising: for a car on the hero's level the launch is 60
            // along the ground and 6 upward. VelocityChange ignores mass, so heavy and light cars
            // leave at the same speed.
            const Vec3 dir =
                (c->transform().position() - p.self->position()).normalized() + Vec3::up() * 0.1f;
            GameObject* car = c->transform().root().game_object();
            if (auto* body = car->get_component<Rigidbody>())
                body->add_force(dir * kSuperKickSpeed, ForceMode::VelocityChange);
            character_callouts::set_car_health(car, kSuperKickCarHealth);  // smoking, not wrecked
            player_detail::play_on(p.audio, right_kick_hit_audio);
            // A car can have several colliders in the sphere; stopping at the first keeps it from
            // being launched once for each.
            break;
        }
    }
    // Outside the checks above, so a kick that misses hides the button too; car_in_reach shows it
    // again.
    player_detail::set_active(kick_btn, false);
}
