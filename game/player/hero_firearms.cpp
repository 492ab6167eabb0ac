/*
 * Copies the chosen entry of `guns` into the `*_selected` fields and runs shots, reloads and
 * ammunition records from those copies. A pickup passes through select, then the clip arithmetic,
 * and equip_done later shows the model left in Gun_Selected. Animation works through bools: a
 * weapon's own name is its animator key, so the stored name must match the bool that was raised.
 * Shots and the eye laser each cast a ray from the camera through the cross-hair and share the
 * same hit handling for damage, effects and crimes.
 */
#include "game/player/hero_firearms.h"

#include <string>

#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/cross_hair.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_crimes.h"
#include "game/player/hero_movement.h"
#include "game/player/hero_records.h"

using namespace engine;
using player_detail::is_active;
using player_detail::set_active;

void Hero_Firearms::fill_pools() {
    // The blood pool is asked for a copy on every character hit, while Shoot_Muzzle gives up when
    // its own pool is empty, so flashes depend on that pool having been filled first.
    pool::fill(all_blood_impacts_spawned, blood_impact, blood_impact_amount_for_pooling,
               parent_object_in_which_blood_impact_spawned);
    pool::fill(all_muzzle_flash_spawned, Muzzle_Flashes1, muzzle_flas_amount_for_pooling,
               parent_defined_for_taking_muzzle_flashes);
}

bool Hero_Firearms::fire_laser(const Hero_Parts& p, Hero_Movement& movement, Hero_Aiming& view) {
    // Stamina is charged before anything is switched on, and a result of exactly 0 already counts
    // as run out, so that frame shows no beam.
    if (movement.player_stamina_functionality(0.2f, p, lazer_object) <= 0.0f) return false;
    if (Tutorial_ingame::tutorial_mode && is_active(view.overview_joystick_guide)) {
        if (Text* hint = view.overview_joystick_guide->get_component_in_children<Text>())
            hint->set_text("");
        player_detail::tutorial_hint_done(view.overview_joystick_guide, 4);
    }
    player_detail::enable(laser_audio, true);
    // Written before lock_rotation so that this frame's turn can use the laser's offsets. select()
    // fills the same three view fields for a gun.
    view.offset_X_selected = lazer_character_spine_rotation_x;
    view.offset_y_selected = lazer_character_spine_rotation_y;
    view.offset_Z_selected = lazer_character_spine_rotation_z;
    view.lock_rotation(p);
    view.camera_zoom();
    set_active(lazer_object, true);
    return true;
}

void Hero_Firearms::stop_laser() {
    set_active(lazer_object, false);
    player_detail::enable(laser_audio, false);
}

// gun_name_selected is kept, so armed() stays true and the same weapon can be raised again without
// a new select().
void Hero_Firearms::lower_gun(const Hero_Parts& p) {
    gun_active_check = false;
    player_detail::set_bool(p.animator, gun_name_selected, false);
    player_detail::set_bool(p.animator, anim::has_gun, false);
}

// Leaves bullets_in_clip alone: the caller has to run bullet_clips_calculation_startup afterwards,
// as weapon_pickup does. An entry without a Gun gives an empty name, which armed() reads as
// unarmed.
void Hero_Firearms::select(const Guns& e, Animator* animator, Hero_Aiming& view) {
    // Has to come before the name is replaced, because the old name is the key to the old weapon's
    // bool. Otherwise that bool would stay set beside the new one.
    if (armed()) player_detail::set_bool(animator, gun_name_selected, false);
    gun_name_selected = e.Gun ? e.Gun->name() : std::string();
    fire_sound_selected = e.fire_sound;
    reload_sound_selected = e.reload_sound;
    total_bullets_selected = e.total_bullets;
    clip_size_selected = e.clip_size;
    damage_selected = e.damage;
    range_selected = e.gun_Range;
    gun_prize_selected = e.gun_prize;
    view.offset_X_selected = e.offsetX_for_spine;
    view.offset_y_selected = e.offsetY_for_spine;
    view.offset_Z_selected = e.offsetZ_for_spine;
    muzzle_effect_selected = e.muzzle_Effect;
    muzzle_effect_place_selected = e.muzzleEffectPlace;
    equipped_selected = e.equipped_gun_bool;
}

void Hero_Firearms::selected_gun_animation(const std::string& name, bool trigger,
                                           Animator* animator, CrossHair* cross_hair,
                                           Hero_Records& records) {
    player_detail::set_bool(animator, anim::has_gun, true);
    player_detail::set_bool(animator, name, trigger);
    // Bullets left in the clip also cancel a reload flag that is still raised.
    if (bullets_in_clip > 0) {
        player_detail::set_bool(animator, anim::Have_Bullets, true);
        Reload(false, animator);
        return;
    }
    player_detail::set_bool(animator, anim::Have_Bullets, false);
    if (cross_hair) cross_hair->resetpos_crosshair();
    // Reload only raises the animator flag; the clip stays at 0 until
    // bullet_clips_calculation_startup refills it. The other branch is where a reserve of 0
    // reaches the record, since drawing a short last clip saves nothing.
    if (total_bullets_selected > 0)
        Reload(true, animator);
    else
        records.Save_ALL(name, gun_prize_selected, total_bullets_selected, clip_size_selected,
                         damage_selected, range_selected, equipped_selected);
}

void Hero_Firearms::Reload(bool check, Animator* animator) {
    player_detail::set_bool(animator, anim::Reloading, check);
}

// `total` is passed by value, so a caller may hand in total_bullets_selected itself although both
// branches overwrite it.
void Hero_Firearms::bullet_clips_calculation_startup(int total, int clip_size, Animator* animator,
                                                     Hero_Records& records) {
    // With a clip size of 30, a total of 100 gives 30 in the clip and 70 in reserve, and a total
    // of 30 gives 30 and 0; both are saved. A total of 7 gives 7 and 0 and is not saved.
    if (total < clip_size) {
        total_bullets_selected = 0;
        bullets_in_clip = total;
    } else {
        bullets_in_clip = clip_size;
        total_bullets_selected = total - clip_size;
        records.Save_ALL(gun_name_selected, gun_prize_selected, total_bullets_selected,
                         clip_size_selected, damage_selected, range_selected, equipped_selected);
    }
    Reload(false, animator);
}

void Hero_Firearms::show_counter() {
    if (Text* t = bullets_in_clip_remain.get()) t->set_text(std::to_string(bullets_in_clip));
    if (Text* t = total_bullets.get()) t->set_text(" / " + std::to_string(total_bullets_selected));
}

void Hero_Firearms::Shoot_Muzzle(GameObject* place) {
    if (all_muzzle_flash_spawned.empty()) return;  // an empty pool shows no flash
    GameObject* flash = pool::take(all_muzzle_flash_spawned, Muzzle_Flashes1,
                                   parent_defined_for_taking_muzzle_flashes);
    if (!flash) return;
    // The flash is parented as well as placed, so it follows the muzzle while it shows. Without a
    // place it appears wherever the copy last stood.
    if (place) {
        flash->transform().set_parent(&place->transform(), true);
        flash->transform().set_position_and_rotation(place->transform().position(),
                                                     place->transform().rotation());
    }
    // Switched on only after it has been moved, so it is not shown at the position of its previous
    // use.
    flash->set_active(true);
}

void Hero_Firearms::hit_character(Collider& c, int damage, Vec3 point, const Shot_Parts& s) {
    GameObject* who = c.game_object();
    if (auto* a = who->get_component<Animator>()) a->set_bool(anim::hit_impact, true);
    auto* health = who->get_component<Generic_Health_System>();
    // Read before the damage is applied, because the crime depends on the change from above 0 to 0
    // or less. Without a health component this is false, which also keeps the last line from
    // reaching through a null pointer.
    const bool alive_before = health && health->health > 0;
    if (health) health->health_system_ai_ragdoll(damage);
    if (auto* brain = who->get_component<EnemySubscribe>())
        brain->which_action_behaviour_should_perform_next(s.hero, kAlarmRadius);
    if (GameObject* blood = pool::take(all_blood_impacts_spawned, blood_impact,
                                       parent_object_in_which_blood_impact_spawned)) {
        blood->set_active(true);
        blood->transform().set_position_and_rotation(point, Quat::identity());
    }
    player_detail::play_on(s.audio2, blood_impact_sound);
    if (alive_before && health->health <= 0) player_detail::report_crime();
}

// A car struck by a shot or the beam: its sparks (not pooled), the damage on the car script of
// the collider's parent's parent, and a crime when that finishes the car.
void Hero_Firearms::hit_car(Collider& c, int damage, Vec3 point, const Shot_Parts& s) {
    if (GameObject* sparks = car_collide_particle.get()) instantiate(*sparks, point, Quat::identity());
    Transform* parent = c.transform().parent();
    Transform* car = parent ? parent->parent() : nullptr;
    // Starts above 0, so the car counts as finished only if damage_car reports a remaining value
    // of 0 or less.
    float left = 1;
    if (car && character_callouts::damage_car(car->game_object(), damage, &left) && left <= 0)
        player_detail::report_crime();
    player_detail::play_on(s.audio2, car_collide_sound);
}

bool Hero_Firearms::is_car(const Collider& c) {
    return c.compare_tag(tags::AI_Cars) || c.compare_tag(tags::Five_Star);
}

void Hero_Firearms::Shoot_Now_Ray(const Shot_Parts& s) {
    // An empty clip ends the call before the sound, flash and recoil, so an animation event that
    // comes too late has no effect.
    if (bullets_in_clip <= 0) return;
    player_detail::play_on(s.audio, fire_sound_selected);
    Shoot_Muzzle(muzzle_effect_place_selected.get());
    if (Animator* a = crosshair_ui_anim.get()) a->play(anim::crosshair_animation);
    if (s.owner && s.shaker) s.owner->start_routine(s.shaker->shake(0.1f));
    if (s.cam && s.crosshair) {
        const Vec3 from = s.cam->position();
        // The aim point is a world position, so the ray starts at the camera and passes through
        // the cross-hair rather than leaving from the muzzle.
        const Vec3 dir = (s.crosshair->transform().position() - from).normalized();
        physics::RaycastHit hit;
        if (physics::raycast(from, dir, &hit, static_cast<float>(range_selected), layer_to_shoot) &&
            hit.collider) {
            if (is_character_tag(hit.collider->tag(), s.must_have_enemy))
                hit_character(*hit.collider, damage_selected, hit.point, s);
            if (is_car(*hit.collider)) hit_car(*hit.collider, damage_selected, hit.point, s);
        }
    }
    // The check at the top keeps this from going below 0. The shot that takes the clip from 1 to 0
    // makes the next selected_gun_animation call start a reload or save the empty reserve.
    --bullets_in_clip;
    // Shown too, not only written: a weapon picked up in the street has its counter from the
    // first shot on.
    player_detail::set_active(bullets_counter_object, true);
    show_counter();
}

void Hero_Firearms::Laser_Ray(const Shot_Parts& s) {
    if (!s.crosshair) return;
    const Vec3 aim = s.crosshair->transform().position();
    auto beam = [&](const GameObjectRef& renderer, const GameObjectRef& eye) {
        GameObject* r = renderer.get();
        auto* line = r ? r->get_component<LineRenderer>() : nullptr;
        if (!line) return;
        line->set_position_count(2);
        // Without an eye object both ends lie on the aim point, so the line has no length.
        line->set_position(0, eye ? eye->transform().position() : aim);
        line->set_position(1, aim);
    };
    beam(render_laser_eye1, eye1_pos);
    beam(render_laser_eye2, eye2_pos);
    if (Animator* a = crosshair_ui_anim.get()) a->play(anim::crosshair_animation);
    if (!s.cam) return;
    const Vec3 from = s.cam->position();
    physics::RaycastHit hit;
    // The beams above are drawn to the aim point whatever this ray meets; the ray only decides who
    // is hurt.
    if (!physics::raycast(from, (aim - from).normalized(), &hit, kInfinity, layer_to_shoot) ||
        !hit.collider)
        return;
    if (is_character_tag(hit.collider->tag(), s.must_have_enemy)) {
        // The damage is a fixed amount per call, not scaled by frame time: ten frames on one
        // character deal 100.
        hit_character(*hit.collider, kLaserDamage, hit.point, s);
        // This copy comes on top of the pooled blood that hit_character has just placed, and it is
        // not added to the pool.
        if (GameObject* t = blood_impact.get()) instantiate(*t, hit.point, Quat::identity());
    }
    if (is_car(*hit.collider)) hit_car(*hit.collider, kLaserCarDamage, hit.point, s);
}

// Relies on weapon_pickup having set Gun_Selected, and `equip_bool` must be the name that was
// raised there.
void Hero_Firearms::equip_done(const char* equip_bool, Animator* animator) {
    set_active(Gun_Selected, true);
    player_detail::set_bool(animator, equip_bool, false);
}

void Hero_Firearms::weapon_pickup(Collider& pickup, const char* equip_bool, Animator* animator,
                                  AudioSource* audio2, Hero_Records& records, Hero_Aiming& view) {
    const std::string& name = pickup.game_object()->name();
    // The loop goes on after a match so that models later in the list are hidden too. If two
    // entries share the name, the last one stays selected.
    for (const Guns& e : guns) {
        if (!e.Gun) continue;
        if (e.Gun->name() != name) {
            e.Gun->set_active(false);
            continue;
        }
        // Selection comes first because the clip arithmetic may save a record made from the
        // selected name, price, damage and range.
        select(e, animator, view);
        bullet_clips_calculation_startup(e.total_bullets, e.clip_size, animator, records);
        Gun_Selected = e.Gun;
        // Hiding the parent takes the whole pickup away, not just its collider's object; a pickup
        // without a parent hides itself.
        Transform* parent = pickup.transform().parent();
        (parent ? parent->game_object() : pickup.game_object())->set_active(false);
        player_detail::play_on(audio2, pickup_sound_effect);
        player_detail::set_bool(animator, equip_bool, true);
    }
}
