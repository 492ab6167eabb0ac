#include "game/player/hero_movement.h"

#include <string>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/services/ad_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/camera/free_look_cam.h"
#include "game/foundation/save_playerpref.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_melee.h"
#include "game/player/player_shared.h"
#include "game/player/third_person_character.h"

using namespace engine;
using player_detail::enable;
using player_detail::is_active;
using player_detail::play_on;
using player_detail::set_active;

namespace {

// The fixed step follows the time scale so physics steps per real second stay the same.
void set_world_speed(float scale) {
    time::set_time_scale(scale);
    time::set_fixed_delta_time(time::time_scale() * 0.02f);
}

}  // namespace

void Hero_Movement::load_stamina() {
    // A stored 0 cannot be told from a missing value: both keep the scene's value.
    if (int s = Save_Playerpref::Get_Save_int("stamina"); s != 0) {
        default_saved_stamina = s;
        player_stamina = static_cast<float>(s);
    } else {
        default_saved_stamina = static_cast<std::int32_t>(player_stamina);  // truncated
    }
    if (Text* t = total_stamina_text_show.get())
        t->set_text(std::to_string(default_saved_stamina) + "%");
}

float Hero_Movement::player_stamina_functionality(float amount_of_energy, const Hero_Parts& p,
                                                  const GameObjectRef& lazer_object) {
    if (player_stamina > 0.0f) {
        player_stamina -= amount_of_energy;
        random_show_drained_stamina_reward += 1;
        if (Image* bar = player_stamina_bar.get())
            bar->set_fill_amount(player_stamina / static_cast<float>(default_saved_stamina));
        return player_stamina;
    }
    // Empty. Spending raised the counter, so the first empty call usually resets it to 0 and
    // the next one (the button still held) offers the refill and pauses the game.
    set_active(no_stamina_panel, true);
    AdsController::Instance().ShowNativeAd();
    if (random_show_drained_stamina_reward == 0) {
        random_show_drained_stamina_reward = 1;
        Pause_functionality::pause = true;
        get_full_stamina_reward();
    } else if (random_show_drained_stamina_reward >= 2) {
        random_show_drained_stamina_reward = 0;
    }
    set_active(lazer_object, false);
    if (p.owner) p.owner->invoke("no_stamina_off", 3.0f);
    return player_stamina;
}

float Hero_Movement::player_stamina_getback(float amount_of_energy) {
    // A fixed 100, not the maximum: upgraded stamina is only regained by the refill offer.
    if (player_stamina < 100.0f) {
        player_stamina += amount_of_energy;
        if (Image* bar = player_stamina_bar.get())
            bar->set_fill_amount(player_stamina / static_cast<float>(default_saved_stamina));
    }
    return player_stamina;
}

void Hero_Movement::show_trails(bool on) {
    set_active(fly_particle_lefthand, on);
    set_active(fly_particle_righthand, on);
    set_active(fly_particle_leftfoot, on);
    set_active(fly_particle_rightfoot, on);
}

void Hero_Movement::run_and_flash(const Hero_Parts& p, Hero_Aiming& view, Hero_Melee& melee,
                                  const GameObjectRef& lazer_object) {
    Camera* cam = view.main_cam.get();
    ThirdPersonCharacter* mover = ThirdPersonCharacter::tp_character.get();

    // The stamina call is made each frame the button is held; "Run" held at zero stamina
    // also tests "Flash" in the same frame.
    if (input::get_button("Run") && player_stamina_functionality(0.05f, p, lazer_object) > 0.0f) {
        camer_zoom_back_optimized = true;
        player_detail::tutorial_hint_done(run_joystick_guide, 3);
        if (cam && cam->field_of_view <= static_cast<float>(zoom))
            view.approach_fov(static_cast<float>(zoom));
        player_shared.run_player = true;
        if (mover) mover->m_MoveSpeedMultiplier = 1.3f;
    } else if (input::get_button("Flash") &&
               player_stamina_functionality(0.05f, p, lazer_object) > 0.0f) {
        camer_zoom_back_optimized = true;
        player_detail::tutorial_hint_next(fly_btn_guide, move_joystick_guide);
        player_shared.flash_mode = true;
        enable(flash_run_sound, true);
        player_shared.run_player = true;
        if (mover) {
            mover->m_MoveSpeedMultiplier = 2.0f;
            mover->m_AnimSpeedMultiplier = 5.0f;
        }
        if (p.rig) p.rig->m_MoveSpeed = 50.0f;
        flash_affect(p, view.spine, melee);
        show_trails(true);
    } else {
        player_stamina_getback(0.01f);
        if (!camer_zoom_back_optimized) return;
        // Undo the run. The view lands on its rest value, so this ends once it is back and a
        // slow-down set elsewhere afterwards is left alone.
        view.approach_fov(static_cast<float>(view.default_zoom_cam));
        set_world_speed(1.0f);
        if (mover) {
            mover->m_MoveSpeedMultiplier = 1.0f;
            mover->m_AnimSpeedMultiplier = 1.0f;
        }
        player_shared.run_player = false;
        show_trails(false);
        player_shared.flash_mode = false;
        enable(flash_run_sound, false);
        if (p.rig) p.rig->m_MoveSpeed = move_cam_speed_bydefault;
        if (cam && cam->field_of_view == view.when_camera_zoom_back)
            camer_zoom_back_optimized = false;
    }
}

void Hero_Movement::flash_affect(const Hero_Parts& p, const GameObjectRef& spine,
                                 Hero_Melee& melee) {
    set_world_speed(0.25f);
    const Vec3 here = p.self ? p.self->position() : Vec3{};
    GameObject* s = spine.get();
    const Vec3 centre = s ? s->transform().position() : here;
    physics::overlap_sphere(centre, 1.5f, query_scratch_);
    melee.hit_front_hurt_boxes.assign(query_scratch_.begin(), query_scratch_.end());

    // Only the first car or prop is shoved per frame.
    for (Collider* c : query_scratch_) {
        if (c->compare_tag(tags::AI_Cars)) {
            Vec3 dir = (c->transform().position() - here).normalized() + Vec3::up() * 0.2f;
            Rigidbody* car = c->transform().root().game_object()->get_component<Rigidbody>();
            if (!car) return;  // a car without a body is left alone this frame
            car->add_force(dir * 50.0f, ForceMode::Impulse);
            play_on(p.audio, melee.right_kick_hit_audio);
            return;
        }
        if (c->compare_tag(tags::props)) {
            c->transform().set_parent(nullptr);
            if (Rigidbody* attached = c->attached_rigidbody()) attached->set_kinematic(false);
            Vec3 dir = (c->transform().position() - here).normalized() + Vec3::up() * 0.2f;
            if (Rigidbody* own = c->game_object()->get_component<Rigidbody>())
                own->add_force(dir * 0.5f, ForceMode::Impulse);
            play_on(p.audio, melee.right_kick_hit_audio);
            return;
        }
    }
}

void Hero_Movement::fly_click(const Hero_Parts& p) {
    player_detail::tutorial_hint_next(fly_btn_guide, move_joystick_guide);
    enable(fly_audio, true);
    player_detail::set_bool(p.animator, anim::Fly, true);
    if (p.body) p.body->set_use_gravity(false);
    player_shared.isflying = true;
    set_active(flyon_btn, false);
    set_active(flyoff_btn, true);
    set_active(jet_pack, true);
    show_trails(true);
}

void Hero_Movement::fly_off(const Hero_Parts& p) {
    enable(fly_audio, false);
    player_detail::set_bool(p.animator, anim::Fly, false);
    if (p.body) p.body->set_use_gravity(true);
    player_shared.isflying = false;
    set_active(flyon_btn, true);
    set_active(jet_pack, false);
    set_active(flyoff_btn, false);
    show_trails(false);
}

void Hero_Movement::walksound(const Hero_Parts& p, bool gun_aimed) {
    if (!gun_aimed) play_on(p.audio, walk_sound);
}
void Hero_Movement::walksound2(const Hero_Parts& p, bool gun_aimed) {
    if (!gun_aimed) play_on(p.audio, walk_sound2);
}
void Hero_Movement::walksound_withgun(const Hero_Parts& p) {
    play_on(p.audio, walk_sound);
}
void Hero_Movement::walksound_withgun2(const Hero_Parts& p) {
    play_on(p.audio, walk_sound2);
}
void Hero_Movement::Jump_Start_Sound(const Hero_Parts& p) {
    play_on(p.audio, jump_start_sound);
}

void Hero_Movement::get_full_stamina_reward() {
    set_active(watch_video_get_full_stamina, true);
}

void Hero_Movement::no_stamina_off() {
    set_active(no_stamina_panel, false);
    AdsController::Instance().HideNativeAd();
}

void Hero_Movement::continue_watch_reward_fillup_stamina() {
    AdsController::Instance().HideNativeAd();
    // The refill pays no money: "Reward" is cleared before the ad shows.
    if (!AdsController::Instance().ShowRewarded(0)) return;
    // The refill is immediate; it neither closes the offer nor ends the pause.
    player_stamina = 0;
    player_stamina_getback(static_cast<float>(default_saved_stamina));
    time::set_time_scale(1.0f);
}

void Hero_Movement::cross_reward_panel() {
    AdsController::Instance().HideNativeAd();
    set_active(watch_video_get_full_stamina, false);
    Pause_functionality::pause = false;
}
