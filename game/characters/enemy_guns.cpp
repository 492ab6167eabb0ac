// A character's guns: the choice of a gun, the ranged step of a chasing shooter (draw, aim
// test, fire, reload, give up), the shot with its damage and effects, and the re-arm.
#include "engine/animation/humanoid.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"
#include "game/foundation/pool.h"
#include "game/player/player_tps_controller.h"

using namespace engine;

namespace {

constexpr float kRefillDelay = 2.0f;      // seconds from an empty clip to a full one
constexpr float kShotSpread = 0.09f;      // metres of sideways scatter per shot
constexpr int kCarDamagePerShot = 5;

bool is_car(const GameObject* go) {
    return go && (go->compare_tag(tags::AI_Cars) || go->compare_tag(tags::Five_Star));
}

// Where a shot at `target` goes: the spine of its humanoid, or the object itself for anything
// without one (a car).
Vec3 aim_point(const GameObject& target) {
    if (const Animator* a = target.get_component<Animator>())
        if (const Transform* spine = a->bone(HumanBone::Spine)) return spine->position();
    return target.transform().position();
}

// What a shot along a ray meets: the first solid collider, or the door trigger of a car before
// it. A miss that passed through the hero's near-miss volume reports that volume, so the hero
// hears the whizz; other triggers are looked through.
const Collider* shot_hit(Vec3 from, Vec3 direction, std::uint32_t mask, Vec3* point) {
    // The loop relies on hits ordered nearest first. The near-miss volume is only remembered, and
    // what lies behind it decides: volume then Player returns the Player, volume then wall returns
    // the volume, wall then volume returns the wall.
    const Collider* near_miss = nullptr;
    Vec3 near_point;
    for (const physics::RaycastHit& h : physics::raycast_all(from, direction, kInfinity, mask)) {
        const Collider* c = h.collider;
        if (!c) continue;
        if (c->is_trigger()) {
            // A door trigger ends the walk at once, even after the near-miss volume. It has to be
            // tested here, because other triggers are skipped below.
            if (c->compare_tag(tags::car_sit_trigger)) {
                *point = h.point;
                return c;
            }
            if (!near_miss && c->compare_tag(tags::near_player)) {
                near_miss = c;
                near_point = h.point;
            }
            continue;
        }
        if (near_miss && !c->compare_tag(tags::Player)) break;
        *point = h.point;
        return c;
    }
    *point = near_point;
    // Null when the ray met nothing that counts; callers may use the point only with a non-null
    // result.
    return near_miss;
}

}  // namespace

// Only police and army types choose again, each from its own list; for other types, or with an
// empty list, the present gun stays.
void EnemySubscribe::bullets_spawn_again_when_finished_and_respawn_enemy() {
    if (types_of_ai == AI_Types::Police_AI && !small_guns_for_random_selection.empty())
        choose_gun(small_guns_for_random_selection);
    else if (types_of_ai == AI_Types::Army_AI && !Big_guns_for_random_selection.empty())
        choose_gun(Big_guns_for_random_selection);
}

// once_active limits this to one call per draw. Change_behaviour_AI_from_shooting_Imediate clears
// it, so a gun put away for fists comes out again at the next ranged step.
void EnemySubscribe::draw_gun(bool short_gun) {
    if (GameObject* gun = Gun_to_be_active_while_shooting_AI.get()) gun->set_active(true);
    if (Animator* an = m_Animator.get()) {
        an->set_bool(anim::has_short_guns, short_gun);
        an->set_bool(anim::has_big_guns, !short_gun);
    }
    once_active = true;
}

void EnemySubscribe::ranged_step(bool short_gun) {
    if (!once_active) draw_gun(short_gun);
    Shooting_AI_overall();
}

// Prepares this frame's shooting but fires nothing: it drives the animator bools and the agent's
// stopping distance, while Shoot_Event spends the rounds. Out of range the gun is lowered; with
// the Player in line, or a car as target, the shooter aims, reloads or gives up. fight_step must
// set the destination first, since the range test reads the agent's remaining distance.
void EnemySubscribe::Shooting_AI_overall() {
    NavMeshAgent* a = agent.get();
    Animator* an = m_Animator.get();
    GameObject* t = target.get();
    if (!a || !t) return;
    auto gun_bool = [&](bool v) {
        if (an && !which_gun_animation_will_run.empty()) an->set_bool(which_gun_animation_will_run, v);
    };
    if (a->remaining_distance() > distance_to_shoot) {
        gun_bool(false);
        if (an) {
            an->set_bool(anim::Reloading, false);
            an->set_bool(anim::Have_Bullets, false);
        }
        return;
    }
    const GameObject* spine = enemy_spine.get();
    const Vec3 from = spine ? spine->transform().position() : transform().position();
    Vec3 point;
    const Collider* hit = shot_hit(from, aim_point(*t) - from, shoot_layer, &point);
    // Judged by the target's root, not by what the ray met, so a car target is engaged even when
    // hit is null. The tag test below must therefore check car before it reads hit.
    const bool car = is_car(t->transform().root().game_object());
    if (hit || car) {
        a->stopping_distance = default_stoppingdistance;
        if (!car && !hit->compare_tag(tags::Player)) return;
        if (selected_local_bullets >= 1) {
            // A loaded clip re-arms both latches: reload_once lets the next empty clip be counted,
            // and ai_shoot_eventcall_once lets the next refill through.
            reload_once = false;
            get_target_for_bullets_to_go_towards = target;
            gun_bool(true);
            ai_shoot_eventcall_once = false;
            if (an) {
                an->set_bool(anim::Have_Bullets, true);
                an->set_bool(anim::Reloading, false);
            }
            // Turned about the vertical only (the target's position at the shooter's height),
            // so a shooter never leans back at a flying hero.
            Vec3 look = t->transform().position() - transform().position();
            look.y = 0;
            // 1e-8 is the square of 0.1 mm: a target directly above or below gives no heading, so
            // the old rotation stays.
            if (look.sqr_magnitude() > 1e-8f) transform().set_rotation(look_rotation(look));
        } else if (selected_max_reload <= 0) {
            // No rounds and no clips left. With both shooting flags off, fight_step stops calling
            // the ranged step, so the gun is not drawn again and the character goes on with its
            // fists.
            Change_behaviour_AI_from_shooting_Imediate();
            can_shoot_short_guns = can_shoot_big_guns = false;
            ++CharacterCombatTally::guns_given_up;
        } else {
            gun_bool(true);
            if (an) {
                an->set_bool(anim::Reloading, true);
                an->set_bool(anim::Have_Bullets, false);
            }
            // Shoot_Event has already taken the spent clip off selected_max_reload, so only the
            // rounds are restored here. The string must match the method's name.
            invoke("Refill_Bullets", kRefillDelay);
        }
        return;
    }
    // The ray met nothing: 1 is less than the 2 that fight_step sets, so the agent keeps closing
    // in. fight_step writes 2 again before its own distance test next frame.
    a->stopping_distance = 1;
    if (an) {
        an->set_bool(anim::Have_Bullets, false);
        an->set_bool(anim::Reloading, false);
    }
}

void EnemySubscribe::Refill_Bullets() {
    // After one refill, further calls do nothing until Shooting_AI_overall has seen a loaded clip
    // and cleared the flag.
    if (ai_shoot_eventcall_once) return;
    ai_shoot_eventcall_once = true;
    selected_local_bullets = selected_local_bullets_remain_default;
}

// Used both when fist fighting starts and when a shooter runs out of clips. has_short_guns and
// has_big_guns stay as they are here; melee_cycle clears them during its approach.
void EnemySubscribe::Change_behaviour_AI_from_shooting_Imediate() {
    once_active = false;
    Animator* an = m_Animator.get();
    if (an && !which_gun_animation_will_run.empty()) an->set_bool(which_gun_animation_will_run, false);
    if (GameObject* gun = Gun_to_be_active_while_shooting_AI.get()) gun->set_active(false);
    if (an) {
        an->set_bool(anim::Reloading, false);
        an->set_bool(anim::Have_Bullets, false);
    }
    ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
}

void EnemySubscribe::Shoot_Event() {
    ++CharacterCombatTally::shots;
    rotation_random_shoot = Vec3{random::range(-kShotSpread, kShotSpread), 0, 0};
    // Without a target the gun still goes off; nothing is aimed at and nothing is hit.
    if (GameObject* t = target.get()) {
        const GameObject* spine = enemy_spine.get();
        const Vec3 from = spine ? spine->transform().position() : transform().position();
        Vec3 point;
        // The direction is the full vector to the aim point, not a unit vector, so the offset is
        // in metres at the target: 0.09 shifts the ray 9 cm there at 5 m and at 50 m alike. It
        // acts along the world x axis.
        const Collider* hit = shot_hit(from, aim_point(*t) - from + rotation_random_shoot, shoot_layer, &point);
        Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get();
        const bool on_hero = hit && hit->compare_tag(tags::Player);
        // A car's door trigger costs the hero the same blood, sound and damage as a direct hit,
        // but the impact bool is set only when the Player collider itself is struck.
        if (on_hero || (hit && hit->compare_tag(tags::car_sit_trigger))) {
            if (on_hero)
                if (Animator* ha = hit->get_component<Animator>()) ha->set_bool(anim::player_hit_impact, true);
            if (hero) {
                Hero_Firearms& f = hero->firearms;
                if (GameObject* blood = pool::take(f.all_blood_impacts_spawned, blood_impact,
                                                   f.parent_object_in_which_blood_impact_spawned)) {
                    blood->set_active(true);
                    blood->transform().set_position(point);
                    blood->transform().set_rotation(Quat::identity());
                }
                character_callouts::hero_sound(hero->game_object(), blood_impact_sound.get());
                character_callouts::damage_hero(hero->game_object(), selected_gun_damage);
            }
        } else if (hit && hit->compare_tag(tags::near_player)) {
            play_one_shot(nearby_soundeffect);
        } else if (hit && (hit->compare_tag(tags::AI_Cars) || hit->compare_tag(tags::Five_Star))) {
            if (GameObject* spark = car_blood_impact.get()) instantiate(*spark, point, Quat::identity());
            ++CharacterCombatTally::car_hits;
            // The struck collider may belong to a part of the car, so the damage is sent to its
            // root.
            character_callouts::damage_car(hit->transform().root().game_object(), kCarDamagePerShot);
            play_one_shot(blood_impact_sound);
        }
    }
    selected_local_bullets -= 1;
    // Counts each emptied clip once; without the latch, further events at zero or below would each
    // cost another clip. With selected_max_reload at 2 and a clip of 10, the count falls to 1
    // after ten shots and to 0 after twenty, and the next ranged step with a line gives up.
    if (selected_local_bullets <= 0 && !reload_once) {
        reload_once = true;
        selected_max_reload -= 1;
        ++CharacterCombatTally::reloads;
    }
    CharacterCombatTally::last_clip = selected_local_bullets;
    CharacterCombatTally::last_reloads = selected_max_reload;
    play_one_shot(selected_gun_shoot_sound);
    Shoot(selected_gun_muzzleeffect.get(), selected_gun_muzzle_effect_place.get());
}

// Produces up to two effects at the muzzle: a copy of the gun's own, and a flash from the pool
// held by the hero's firearms. Without a hero only the first appears; without a muzzle point
// neither does.
void EnemySubscribe::Shoot(GameObject* muzzleEffect, GameObject* muzzleEffectPlace) {
    if (!muzzleEffectPlace) return;
    Transform& place = muzzleEffectPlace->transform();
    if (muzzleEffect) {
        GameObject* fx = instantiate(*muzzleEffect, place.position(), place.rotation());
        fx->transform().set_parent(&place, true);
    }
    Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get();
    if (!hero) return;
    Hero_Firearms& f = hero->firearms;
    if (GameObject* flash = pool::take(f.all_muzzle_flash_spawned, f.Muzzle_Flashes1,
                                       f.parent_defined_for_taking_muzzle_flashes)) {
        flash->transform().set_parent(&place, true);
        flash->transform().set_position(place.position());
        flash->transform().set_rotation(place.rotation());
        // Switched on last, once it stands at the muzzle, so it does not become active at the
        // place of its previous use.
        flash->set_active(true);
    }
}

void EnemySubscribe::ReloadSound() { play_one_shot(selected_reload_sound); }

void EnemySubscribe::Sound_Method(AudioClip* fire) {
    AudioSource* s = audio_source.get();
    if (s && fire) s->play_one_shot(fire);
}
