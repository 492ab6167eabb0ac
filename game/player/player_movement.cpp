// Player_Tps_Controller: run and flash run, stamina, flight and the hero's own sounds.
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/ads/ads_controller.h"
#include "game/camera/free_look_cam.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/player_tps_controller.h"
#include "game/player/ref_helpers.h"
#include "game/player/third_person_character.h"

using namespace engine;

namespace {

using player_detail::is_active;
using player_detail::set_active;
void play_on(const Ref<AudioSource>& source, const Ref<AudioClip>& clip) {
    if (AudioSource* s = source.get()) s->play_one_shot(clip.get());
}
void enable(const Ref<AudioSource>& source, bool on) {
    if (AudioSource* s = source.get()) s->set_enabled(on);
}
// The fixed step follows the time scale so physics steps per real second stay the same.
void set_world_speed(float scale) {
    time::set_time_scale(scale);
    time::set_fixed_delta_time(time::time_scale() * 0.02f);
}

}  // namespace

void Player_Tps_Controller::show_trails(bool on) {
    set_active(fly_particle_lefthand, on);
    set_active(fly_particle_righthand, on);
    set_active(fly_particle_leftfoot, on);
    set_active(fly_particle_rightfoot, on);
}

void Player_Tps_Controller::run_and_flash_section() {
    const float dt = time::delta_time();
    Camera* view = main_cam.get();
    ThirdPersonCharacter* mover = ThirdPersonCharacter::tp_character.get();
    FreeLookCam* rig = free_look_cam_script.get();

    // The stamina call is made each frame the button is held; "Run" held at zero stamina
    // also tests "Flash" in the same frame.
    if (input::get_button("Run") && player_stamina_functionality(0.05f) > 0.0f) {
        camer_zoom_back_optimized = true;
        if (Tutorial_ingame::tutorial_mode && is_active(run_joystick_guide)) {
            run_joystick_guide->set_active(false);
            if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
                tut->next_tutorial(3);
        }
        if (view && view->field_of_view <= static_cast<float>(zoom))
            view->field_of_view =
                engine::lerp(view->field_of_view, static_cast<float>(zoom), dt * static_cast<float>(zoom_smooth));
        run_player = true;
        if (mover) mover->m_MoveSpeedMultiplier = 1.3f;
    } else if (input::get_button("Flash") && player_stamina_functionality(0.05f) > 0.0f) {
        camer_zoom_back_optimized = true;
        if (Tutorial_ingame::tutorial_mode && is_active(fly_btn_guide)) {
            fly_btn_guide->set_active(false);
            set_active(move_joystick_guide, true);
        }
        flash_mode = true;
        enable(flash_run_sound, true);
        run_player = true;
        if (mover) {
            mover->m_MoveSpeedMultiplier = 2.0f;
            mover->m_AnimSpeedMultiplier = 5.0f;
        }
        if (rig) rig->m_MoveSpeed = 50.0f;
        flash_affect();
        show_trails(true);
    } else {
        player_stamina_getback(0.01f);
        if (camer_zoom_back_optimized) {
            // The single-precision approach stops a few ulps short of the resting field of
            // view, so once a run moved it this undo repeats every frame: it keeps the time
            // scale at 1 and ends any slow-down set elsewhere.
            if (view)
                view->field_of_view = engine::lerp(view->field_of_view, static_cast<float>(default_zoom_cam),
                                           dt * static_cast<float>(zoom_smooth));
            set_world_speed(1.0f);
            if (mover) {
                mover->m_MoveSpeedMultiplier = 1.0f;
                mover->m_AnimSpeedMultiplier = 1.0f;
            }
            run_player = false;
            show_trails(false);
            flash_mode = false;
            enable(flash_run_sound, false);
            if (rig) rig->m_MoveSpeed = move_cam_speed_bydefault;
            if (view && view->field_of_view == when_camera_zoom_back)
                camer_zoom_back_optimized = false;
        }
    }
}

void Player_Tps_Controller::flash_affect() {
    set_world_speed(0.25f);
    GameObject* s = spine.get();
    Vec3 centre = s ? s->transform().position() : transform().position();
    physics::overlap_sphere(centre, 1.5f, query_scratch_);
    hit_front_hurt_boxes.assign(query_scratch_.begin(), query_scratch_.end());

    const Vec3 here = transform().position();
    // Only the first car or prop is shoved per frame.
    for (Collider* c : query_scratch_) {
        if (c->compare_tag(tags::AI_Cars)) {
            Vec3 dir = (c->transform().position() - here).normalized() + Vec3::up() * 0.2f;
            Rigidbody* car = c->transform().root().game_object()->get_component<Rigidbody>();
            if (!car) return;  // a car without a body is left alone this frame
            car->add_force(dir * 50.0f, ForceMode::Impulse);
            play_on(audio_source, right_kick_hit_audio);
            return;
        }
        if (c->compare_tag(tags::props)) {
            c->transform().set_parent(nullptr);
            if (Rigidbody* attached = c->attached_rigidbody()) attached->set_kinematic(false);
            Vec3 dir = (c->transform().position() - here).normalized() + Vec3::up() * 0.2f;
            if (Rigidbody* own = c->game_object()->get_component<Rigidbody>())
                own->add_force(dir * 0.5f, ForceMode::Impulse);
            play_on(audio_source, right_kick_hit_audio);
            return;
        }
    }
}

float Player_Tps_Controller::player_stamina_functionality(float amount_of_energy) {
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
    invoke("no_stamina_off", 3.0f);
    return player_stamina;
}

float Player_Tps_Controller::player_stamina_getback(float amount_of_energy) {
    // A fixed 100, not the maximum: upgraded stamina is only regained by the refill offer.
    if (player_stamina < 100.0f) {
        player_stamina += amount_of_energy;
        if (Image* bar = player_stamina_bar.get())
            bar->set_fill_amount(player_stamina / static_cast<float>(default_saved_stamina));
    }
    return player_stamina;
}

void Player_Tps_Controller::fly_click() {
    if (Tutorial_ingame::tutorial_mode && is_active(fly_btn_guide)) {
        fly_btn_guide->set_active(false);
        set_active(move_joystick_guide, true);
    }
    enable(fly_audio, true);
    if (Animator* a = m_Animator.get()) a->set_bool(anim::Fly, true);
    if (Rigidbody* body = rb.get()) body->set_use_gravity(false);
    isflying = true;
    set_active(flyon_btn, false);
    set_active(flyoff_btn, true);
    set_active(jet_pack, true);
    show_trails(true);
}

void Player_Tps_Controller::fly_off() {
    enable(fly_audio, false);
    if (Animator* a = m_Animator.get()) a->set_bool(anim::Fly, false);
    if (Rigidbody* body = rb.get()) body->set_use_gravity(true);
    isflying = false;
    set_active(flyon_btn, true);
    set_active(jet_pack, false);
    set_active(flyoff_btn, false);
    show_trails(false);
}

// Unarmed walk events: silent while a gun is aimed.
void Player_Tps_Controller::walksound() {
    if (!gun_active_check) play_on(audio_source, walk_sound);
}
void Player_Tps_Controller::walksound2() {
    if (!gun_active_check) play_on(audio_source, walk_sound2);
}
void Player_Tps_Controller::walksound_withgun() { play_on(audio_source, walk_sound); }
void Player_Tps_Controller::walksound_withgun2() { play_on(audio_source, walk_sound2); }
void Player_Tps_Controller::Jump_Start_Sound() { play_on(audio_source, jump_start_sound); }
