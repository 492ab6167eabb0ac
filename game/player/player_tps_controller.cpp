// Player_Tps_Controller: creation, start-up, the late frame update and trigger routing.
#include "game/player/player_tps_controller.h"
#include "game/player/ref_helpers.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/ads/ads_controller.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/cross_hair.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/third_person_character.h"

using namespace engine;

NIMBUS_REGISTER(Player_Tps_Controller) {
    using P = Player_Tps_Controller;
    t.field("ragdoll_script_functionality", &P::ragdoll_script_functionality)
        .field("clothes_texture", &P::clothes_texture)
        .field("clothes_system", &P::clothes_system)
        .field("Player_render", &P::Player_render)
        .field("Player_clone_render_market", &P::Player_clone_render_market)
        .field("guns", &P::guns)
        .field("cross_hair_script_ref", &P::cross_hair_script_ref)
        .field("car_ai_get_components", &P::car_ai_get_components)
        .field("tp_character", &P::tp_character)
        .field("melee_combo_selected", &P::melee_combo_selected)
        .field("move_joystick_guide", &P::move_joystick_guide)
        .field("run_joystick_guide", &P::run_joystick_guide)
        .field("overview_joystick_guide", &P::overview_joystick_guide)
        .field("fly_btn_guide", &P::fly_btn_guide)
        .field("buy_gun_guidence_btn", &P::buy_gun_guidence_btn)
        .field("exit_market_guidence", &P::exit_market_guidence)
        .field("instant_pistol_selection_guidence", &P::instant_pistol_selection_guidence)
        .field("instant_selection_guidence", &P::instant_selection_guidence)
        .field("no_stamina_panel", &P::no_stamina_panel)
        .field("watch_video_get_full_stamina", &P::watch_video_get_full_stamina)
        .field("random_show_drained_stamina_reward", &P::random_show_drained_stamina_reward)
        .field("player_stamina", &P::player_stamina)
        .field("default_saved_stamina", &P::default_saved_stamina)
        .field("player_stamina_increment_storething", &P::player_stamina_increment_storething)
        .field("buy_price_stamina_storething", &P::buy_price_stamina_storething)
        .field("show_price_btn_stamina_text", &P::show_price_btn_stamina_text)
        .field("total_stamina_text_show", &P::total_stamina_text_show)
        .field("player_health", &P::player_health)
        .field("default_saved_health", &P::default_saved_health)
        .field("player_health_increment_storething", &P::player_health_increment_storething)
        .field("buy_price_health_storething", &P::buy_price_health_storething)
        .field("show_price_btn_health_text", &P::show_price_btn_health_text)
        .field("total_health_text_show", &P::total_health_text_show)
        .field("player_stamina_bar", &P::player_stamina_bar)
        .field("player_health_bar", &P::player_health_bar)
        .field("instant_action_gun_combo_panel", &P::instant_action_gun_combo_panel)
        .field("Combo_2_instant_btn", &P::Combo_2_instant_btn)
        .field("Combo_3_instant_btn", &P::Combo_3_instant_btn)
        .field("instant_selection_icons", &P::instant_selection_icons)
        .field("instant_gun_buttons", &P::instant_gun_buttons)
        .field("kick_btn", &P::kick_btn)
        .field("fly_audio", &P::fly_audio)
        .field("jet_pack", &P::jet_pack)
        .field("flyon_btn", &P::flyon_btn)
        .field("flyoff_btn", &P::flyoff_btn)
        .field("fly_particle_lefthand", &P::fly_particle_lefthand)
        .field("fly_particle_righthand", &P::fly_particle_righthand)
        .field("fly_particle_leftfoot", &P::fly_particle_leftfoot)
        .field("fly_particle_rightfoot", &P::fly_particle_rightfoot)
        .field("money_informer_text", &P::money_informer_text)
        .field("lose_panel", &P::lose_panel)
        .field("retrieve_money_btn", &P::retrieve_money_btn)
        .field("crosshair_ui_anim", &P::crosshair_ui_anim)
        .field("camera_pivot", &P::camera_pivot)
        .field("camera_smooth_follow_when_not_shooting", &P::camera_smooth_follow_when_not_shooting)
        .field("main_cam", &P::main_cam)
        .field("zoom", &P::zoom)
        .field("zoom_smooth", &P::zoom_smooth)
        .field("default_zoom_cam", &P::default_zoom_cam)
        .field("offset", &P::offset)
        .field("price_combo_2", &P::price_combo_2)
        .field("price_combo_3", &P::price_combo_3)
        .field("buy_combo2_btn", &P::buy_combo2_btn)
        .field("Equipped_combo2_btn", &P::Equipped_combo2_btn)
        .field("buy_combo3_btn", &P::buy_combo3_btn)
        .field("Equipped_combo3_btn", &P::Equipped_combo3_btn)
        .field("melee_attack", &P::melee_attack)
        .field("Left_hand", &P::Left_hand)
        .field("Right_hand", &P::Right_hand)
        .field("Left_foot", &P::Left_foot)
        .field("Right_foot", &P::Right_foot)
        .field("left_punch_idle_audio", &P::left_punch_idle_audio)
        .field("right_punch_idle_audio", &P::right_punch_idle_audio)
        .field("left_kick_idle_audio", &P::left_kick_idle_audio)
        .field("right_kick_idle_audio", &P::right_kick_idle_audio)
        .field("left_punch_hit_audio", &P::left_punch_hit_audio)
        .field("right_punch_hit_audio", &P::right_punch_hit_audio)
        .field("left_kick_hit_audio", &P::left_kick_hit_audio)
        .field("right_kick_hit_audio", &P::right_kick_hit_audio)
        .field("Slowmotion_soundeffect", &P::Slowmotion_soundeffect)
        .field("melee_blood", &P::melee_blood)
        .field("bullets_counter_object", &P::bullets_counter_object)
        .field("bullets_in_clip_remain", &P::bullets_in_clip_remain)
        .field("total_bullets", &P::total_bullets)
        .field("shakeit", &P::shakeit)
        .field("walk_sound", &P::walk_sound)
        .field("walk_sound2", &P::walk_sound2)
        .field("pickup_sound_effect", &P::pickup_sound_effect)
        .field("crosshair", &P::crosshair)
        .field("audio_source", &P::audio_source)
        .field("audio_source2", &P::audio_source2)
        .field("layer_to_shoot", &P::layer_to_shoot)
        .field("blood_impact", &P::blood_impact)
        .field("blood_impact_amount_for_pooling", &P::blood_impact_amount_for_pooling)
        .field("parent_object_in_which_blood_impact_spawned",
               &P::parent_object_in_which_blood_impact_spawned)
        .field("all_blood_impacts_spawned", &P::all_blood_impacts_spawned)
        .field("blood_impact_sound", &P::blood_impact_sound)
        .field("car_collide_particle", &P::car_collide_particle)
        .field("car_collide_sound", &P::car_collide_sound)
        .field("flash_run_sound", &P::flash_run_sound)
        .field("Muzzle_Flashes1", &P::Muzzle_Flashes1)
        .field("muzzle_flas_amount_for_pooling", &P::muzzle_flas_amount_for_pooling)
        .field("parent_defined_for_taking_muzzle_flashes",
               &P::parent_defined_for_taking_muzzle_flashes)
        .field("all_muzzle_flash_spawned", &P::all_muzzle_flash_spawned)
        .field("jump_start_sound", &P::jump_start_sound)
        .field("car_drive_btn", &P::car_drive_btn)
        .field("car_exit_btn", &P::car_exit_btn)
        .field("car_door_audio_source", &P::car_door_audio_source)
        .field("car_door_open_sound", &P::car_door_open_sound)
        .field("car_door_close_sound", &P::car_door_close_sound)
        .field("near_bullet_sound", &P::near_bullet_sound)
        .field("drive_car_ui", &P::drive_car_ui)
        .field("player_control_ui", &P::player_control_ui)
        .field("gun_name_selected", &P::gun_name_selected)
        .field("fire_sound_selected", &P::fire_sound_selected)
        .field("reload_sound_selected", &P::reload_sound_selected)
        .field("muzzle_effect_selected", &P::muzzle_effect_selected)
        .field("muzzle_effect_place_selected", &P::muzzle_effect_place_selected)
        .field("player_from_tag", &P::player_from_tag)
        .field("damage_selected", &P::damage_selected)
        .field("range_selected", &P::range_selected)
        .field("total_bullets_selected", &P::total_bullets_selected)
        .field("clip_size_selected", &P::clip_size_selected)
        .field("gun_prize_selected", &P::gun_prize_selected)
        .field("equipped_selected", &P::equipped_selected)
        .field("offset_X_selected", &P::offset_X_selected)
        .field("offset_y_selected", &P::offset_y_selected)
        .field("offset_Z_selected", &P::offset_Z_selected)
        .field("loaded", &P::loaded)
        .field("rb", &P::rb)
        .field("pos_rand", &P::pos_rand)
        .field("m_Animator", &P::m_Animator)
        .field("player_default_home_pos", &P::player_default_home_pos)
        .field("bullets_in_clip", &P::bullets_in_clip)
        .field("first_pos", &P::first_pos)
        .field("first_rot_player", &P::first_rot_player)
        .field("spine", &P::spine)
        .field("laser_audio", &P::laser_audio)
        .field("lazer_object", &P::lazer_object)
        .field("eye1_pos", &P::eye1_pos)
        .field("eye2_pos", &P::eye2_pos)
        .field("render_laser_eye1", &P::render_laser_eye1)
        .field("render_laser_eye2", &P::render_laser_eye2)
        .field("lazer_character_spine_rotation_x", &P::lazer_character_spine_rotation_x)
        .field("lazer_character_spine_rotation_y", &P::lazer_character_spine_rotation_y)
        .field("lazer_character_spine_rotation_z", &P::lazer_character_spine_rotation_z)
        .field("gun_active_check", &P::gun_active_check)
        .field("action_joystick_pressed", &P::action_joystick_pressed)
        .field("Gun_Selected", &P::Gun_Selected)
        .field("free_look_cam_script", &P::free_look_cam_script)
        .field("must_have_enemy", &P::must_have_enemy)
        .field("object_that_hit", &P::object_that_hit)
        .field("car_door", &P::car_door)
        .field("sit_place", &P::sit_place)
        .field("driver", &P::driver)
        .field("go_towards_car_door", &P::go_towards_car_door)
        .field("car_door_open_smoothness", &P::car_door_open_smoothness)
        .field("car_door_close_smoothness", &P::car_door_close_smoothness)
        .field("get_out_of_car", &P::get_out_of_car)
        .field("close_door_outing_car", &P::close_door_outing_car)
        .field("Drive", &P::Drive)
        .field("cam", &P::cam)
        .field("trigger_object_hitting_car", &P::trigger_object_hitting_car)
        .field("agent", &P::agent)
        .field("obstacle_player", &P::obstacle_player)
        .field("object_hit_obstacle_car_ai", &P::object_hit_obstacle_car_ai)
        .field("target", &P::target)
        .field("collider_judge_hurt_box", &P::collider_judge_hurt_box)
        .field("hit_front_hurt_boxes", &P::hit_front_hurt_boxes)
        .field("lookPos", &P::lookPos)
        .field("rotation", &P::rotation)
        .field("distance_near_enemy_melee", &P::distance_near_enemy_melee)
        .field("how_much_person_can_pay", &P::how_much_person_can_pay)
        .field("getting_score", &P::getting_score)
        .field("total_score_market", &P::total_score_market)
        .field("total_score_gameplay", &P::total_score_gameplay)
        .field("button_sound_1", &P::button_sound_1)
        .field("button_sound_2", &P::button_sound_2)
        .field("button_sound_3", &P::button_sound_3)
        .field("pause_once", &P::pause_once)
        .field("wait", &P::wait)
        .field("cache_rigidbody_enemy", &P::cache_rigidbody_enemy)
        .field("cache_ragdoll_helper_check_body_collision",
               &P::cache_ragdoll_helper_check_body_collision)
        .field("fighting_fantasy", &P::fighting_fantasy)
        .field("move_cam_speed_bydefault", &P::move_cam_speed_bydefault)
        .field("when_camera_zoom_back", &P::when_camera_zoom_back)
        .field("camer_zoom_back_optimized", &P::camer_zoom_back_optimized);

    t.method("player_stamina_functionality", &P::player_stamina_functionality)
        .method("player_stamina_getback", &P::player_stamina_getback)
        .method("flash_affect", &P::flash_affect)
        .method("fly_click", &P::fly_click)
        .method("fly_off", &P::fly_off)
        .method("walksound", &P::walksound)
        .method("walksound2", &P::walksound2)
        .method("walksound_withgun", &P::walksound_withgun)
        .method("walksound_withgun2", &P::walksound_withgun2)
        .method("Jump_Start_Sound", &P::Jump_Start_Sound)
        .method("lock_rotation", &P::lock_rotation)
        .method("camera_zoom", &P::camera_zoom)
        .method("camera_far", &P::camera_far)
        .method("camera_zoom_default", &P::camera_zoom_default)
        .method("camera_instant_default", &P::camera_instant_default)
        .method("default_player_rot_pos", &P::default_player_rot_pos)
        .method("Load", &P::Load)
        .method("show_score_or_money", &P::show_score_or_money)
        .method("get_full_stamina_reward", &P::get_full_stamina_reward)
        .method("no_stamina_off", &P::no_stamina_off)
        .method("continue_watch_reward_fillup_stamina", &P::continue_watch_reward_fillup_stamina)
        .method("cross_reward_panel", &P::cross_reward_panel);

    // The shared statics, so that scripts and watches reach them as Player_Tps_Controller.NAME.
    t.static_field("tps_controller", &P::tps_controller)
        .static_field("isflying", &P::isflying)
        .static_field("shoot_pressed", &P::shoot_pressed)
        .static_field("not_allowed_to_walk", &P::not_allowed_to_walk)
        .static_field("switch_camera_towards_car", &P::switch_camera_towards_car)
        .static_field("retrieve_now", &P::retrieve_now)
        .static_field("run_player", &P::run_player)
        .static_field("nearest_enemy_target_melee", &P::nearest_enemy_target_melee)
        .static_field("flash_mode", &P::flash_mode);
}

namespace {

using player_detail::is_active;
using player_detail::set_active;
// A hint that is showing in tutorial mode is hidden and the tutorial asked for its next step.
void tutorial_hint_done(const Ref<GameObject>& hint, float next_after) {
    if (!Tutorial_ingame::tutorial_mode || !is_active(hint)) return;
    hint->set_active(false);
    if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
        tut->next_tutorial(next_after);
}
void show_setting_text(const Ref<Text>& text, const std::string& s) {
    if (Text* t = text.get()) t->set_text(s);
}

}  // namespace

// ------------------------------------------------------------------ creation and start-up

void Player_Tps_Controller::awake() {
    time::set_target_frame_rate(60);
    if (!tps_controller) tps_controller = this;
    cam = Camera::main();
}

void Player_Tps_Controller::start() {
    AdsController::Instance().InitializeAds();

    player_from_tag = GameObject::find_with_tag(tags::Player);
    m_Animator = get_component<Animator>();
    agent = get_component<NavMeshAgent>();
    obstacle_player = get_component<NavMeshObstacle>();

    if (GameObject* pivot = camera_pivot.get()) {
        if (Transform* rig = pivot->transform().parent())
            free_look_cam_script = rig->game_object()->get_component<FreeLookCam>();
    }
    if (FreeLookCam* rig = free_look_cam_script.get()) move_cam_speed_bydefault = rig->m_MoveSpeed;

    // `wait` is built with the controller and reused from then on.

    if (Camera* c = main_cam.get()) when_camera_zoom_back = c->field_of_view;
    if (Animator* a = m_Animator.get()) {
        Transform* s = a->bone(HumanBone::Spine);
        spine = s ? s->game_object() : nullptr;
    }
    if (GameObject* pivot = camera_pivot.get()) first_pos = pivot->transform().local_position();
    first_rot_player = transform().euler_angles();

    if (GameObject* ch = crosshair.get()) cross_hair_script_ref = ch->get_component<CrossHair>();
    tp_character = get_component<ThirdPersonCharacter>();

    melee_combo_selected = Melee_Combos_Selection::melee_combo1;
    if (FreeLookCam* rig = free_look_cam_script.get())
        camera_smooth_follow_when_not_shooting = rig->smooth;

    rb = get_component<Rigidbody>();
    player_default_home_pos = transform().position();
    ragdoll_script_functionality = get_component<RagdollHelper>();

    show_score_or_money();

    // The pools start in the templates' own active state; reuse takes only inactive copies.
    auto fill_pool = [](const Ref<GameObject>& tmpl, int count, const Ref<GameObject>& parent,
                        std::vector<Ref<GameObject>>& pool) {
        GameObject* t = tmpl.get();
        if (!t) return;
        for (int i = 0; i < count; ++i) {
            GameObject* p = parent.get();
            GameObject* copy = p ? instantiate(*t, &p->transform()) : instantiate(*t);
            pool.emplace_back(copy);
        }
    };
    fill_pool(blood_impact, blood_impact_amount_for_pooling,
              parent_object_in_which_blood_impact_spawned, all_blood_impacts_spawned);
    fill_pool(Muzzle_Flashes1, muzzle_flas_amount_for_pooling,
              parent_defined_for_taking_muzzle_flashes, all_muzzle_flash_spawned);

    // A stored 0 cannot be told from a missing value: both keep the scene's values.
    if (int h = Save_Playerpref::Get_Save_int("health"); h != 0) {
        default_saved_health = h;
        player_health = static_cast<float>(h);
    } else {
        default_saved_health = static_cast<std::int32_t>(player_health);  // truncated
    }
    show_setting_text(total_health_text_show, std::to_string(default_saved_health) + "%");

    if (int s = Save_Playerpref::Get_Save_int("stamina"); s != 0) {
        default_saved_stamina = s;
        player_stamina = static_cast<float>(s);
    } else {
        default_saved_stamina = static_cast<std::int32_t>(player_stamina);
    }
    show_setting_text(total_stamina_text_show, std::to_string(default_saved_stamina) + "%");

    if (int p = Save_Playerpref::Get_Save_int("health_inc_price"); p != 0) {
        buy_price_health_storething = p;
        show_setting_text(show_price_btn_health_text, std::to_string(p));
    }
    if (int p = Save_Playerpref::Get_Save_int("stamina_inc_price"); p != 0) {
        buy_price_stamina_storething = p;
        show_setting_text(show_price_btn_stamina_text, std::to_string(p));
    }

    for (const clothes_store_system& c : clothes_system) {
        if (Save_Playerpref::Get_Save_string(c.texture) == c.texture) {
            set_active(c.buy_button, false);
            set_active(c.equipped_btn, true);
        }
    }

    const std::string worn = Save_Playerpref::Get_Save_string("Clothes_save");
    for (const std::string& tex : clothes_texture) {
        if (tex != worn) continue;
        if (MeshRenderer* r = Player_render.get()) r->material.set_main_texture(tex);
        break;
    }

    for (std::size_t i = 0; i < guns.size(); ++i) {
        GameObject* gun = guns[i].Gun.get();
        if (!gun) continue;
        const std::string name = gun->name();
        Load(name);
        if (!loaded) {
            // First run: the scene's statistics become the record.
            const Guns& g = guns[i];
            Save_ALL(name, g.gun_prize, g.total_bullets, g.clip_size, g.damage, g.gun_Range,
                     g.equipped_gun_bool);
            Load(name);
        }
    }

    if (Save_Playerpref::Get_Save_string("Combo2") == "Combo2") {
        set_active(buy_combo2_btn, false);
        set_active(Equipped_combo2_btn, true);
    }
    if (Save_Playerpref::Get_Save_string("Combo3") == "Combo3") {
        set_active(buy_combo3_btn, false);
        set_active(Equipped_combo3_btn, true);
    }
}

// ------------------------------------------------------------------ the late frame update

void Player_Tps_Controller::late_update() {
    show_score_or_money();

    Animator* anim = m_Animator.get();
    Rigidbody* body = rb.get();
    if (Pause_functionality::pause) {
        if (anim) anim->set_enabled(false);
        if (body) body->set_kinematic(true);
        pause_once = true;
        return;
    }
    if (pause_once) {
        if (anim) anim->set_enabled(true);
        if (body && !Drive) body->set_kinematic(false);
        pause_once = false;
    }

    if (tp_character && !Drive) {
        if (Touch_joystick_optimise::move_joystick_touch) tutorial_hint_done(move_joystick_guide, 2);
        action_stick_section();
        run_and_flash_section();

        // Knock-back boost of the last heavily hit character.
        RagdollHelper* hit_ragdoll = cache_ragdoll_helper_check_body_collision.get();
        Rigidbody* hit_body = cache_rigidbody_enemy.get();
        if (fighting_fantasy && hit_ragdoll && !hit_ragdoll->ragdolled && hit_body)
            hit_body->add_force(hit_body->velocity() * 40.0f * time::delta_time(),
                                ForceMode::Impulse);
        return;
    }
    if (!Drive) return;  // no locomotion: nothing on foot to run
    car_section();
}

void Player_Tps_Controller::action_stick_section() {
    Animator* anim = m_Animator.get();
    FreeLookCam* rig = free_look_cam_script.get();
    const bool armed = !gun_name_selected.empty();

    if (Touch_joystick_optimise::action_joystick_touch) {
        action_joystick_pressed = true;
        if (armed) {
            tutorial_hint_done(overview_joystick_guide, 4);
            // selected_gun_animation(gun_name_selected, true) belongs to the firearms work
            // and is skipped until it exists.
            if (rig) rig->smooth = 0.0f;
            shoot_pressed = true;
            lock_rotation();
            camera_zoom();
            gun_active_check = true;
            if (!melee_attack) return;
        } else {
            if (anim) anim->set_bool(anim::Melee_attack, true);
            melee_attack = true;
        }
        camera_far();
        melee_target_scan();

        switch (melee_combo_selected) {
            case Melee_Combos_Selection::melee_combo1:
                // The eye laser.
                if (player_stamina_functionality(0.2f) > 0.0f) {
                    if (Tutorial_ingame::tutorial_mode && is_active(overview_joystick_guide)) {
                        if (Text* hint = overview_joystick_guide->get_component_in_children<Text>())
                            hint->set_text("");
                        tutorial_hint_done(overview_joystick_guide, 4);
                    }
                    if (AudioSource* a = laser_audio.get()) a->set_enabled(true);
                    offset_X_selected = lazer_character_spine_rotation_x;
                    offset_y_selected = lazer_character_spine_rotation_y;
                    offset_Z_selected = lazer_character_spine_rotation_z;
                    lock_rotation();
                    camera_zoom();
                    set_active(lazer_object, true);
                    // Laser_Ray() (the beam's ray, hits and damage) comes with the firearms
                    // work; skipped until then.
                }
                break;
            case Melee_Combos_Selection::melee_combo2:
                if (anim) anim->set_bool(anim::Melee_Combo2, true);
                // Turning toward nearest_enemy_target_melee comes with the melee work.
                break;
            case Melee_Combos_Selection::melee_combo3:
                if (anim) anim->set_bool(anim::Melee_Combo3, true);
                // Turning toward the target comes with the melee work.
                break;
            case Melee_Combos_Selection::melee_combo4:
                if (anim) anim->set_bool(anim::Melee_Combo4, true);
                break;
        }
        return;
    }

    if (!action_joystick_pressed) return;
    // Released, and the camera has not settled back yet.
    if (armed) {
        shoot_pressed = false;
        camera_zoom_default();
        default_player_rot_pos();
        gun_active_check = false;
        if (CrossHair* ch = cross_hair_script_ref.get()) ch->resetpos_crosshair();
        if (anim) {
            anim->set_bool(gun_name_selected, false);
            anim->set_bool(anim::has_gun, false);
        }
    }
    if (anim) {
        anim->set_bool(anim::Melee_Combo1, false);
        anim->set_bool(anim::Melee_Combo2, false);
        anim->set_bool(anim::Melee_Combo3, false);
        anim->set_bool(anim::Melee_Combo4, false);
    }
    if (rig) rig->smooth = camera_smooth_follow_when_not_shooting;
    distance_near_enemy_melee = std::numeric_limits<float>::infinity();
    nearest_enemy_target_melee = nullptr;
    if (anim) anim->set_bool(anim::Melee_attack, false);
    melee_attack = false;
    set_active(lazer_object, false);
    if (AudioSource* a = laser_audio.get()) a->set_enabled(false);
    camera_zoom_default();
    default_player_rot_pos();
}

void Player_Tps_Controller::melee_target_scan() {
    const Vec3 here = transform().position();
    const int enemy_layer = layers::index_of(layer_names::Enemy);
    physics::overlap_sphere(here, 3.0f, query_scratch_, layers::bit(enemy_layer));
    collider_judge_hurt_box.clear();
    for (Collider* c : query_scratch_) {
        collider_judge_hurt_box.emplace_back(c);
        if (!is_character_tag(c->tag(), must_have_enemy)) continue;
        // Not reset while the stick stays held: the target only changes to something nearer.
        float d = (c->transform().position() - here).sqr_magnitude();
        if (d < distance_near_enemy_melee) {
            distance_near_enemy_melee = d;
            nearest_enemy_target_melee = c->game_object();
        }
    }
}

void Player_Tps_Controller::car_section() {
    if (Touch_joystick_optimise::move_joystick_touch) {
        tutorial_hint_done(move_joystick_guide, 2);
        if (!not_allowed_to_walk) {
            // The stick abandons the walk to the door; once seated it does nothing.
            go_towards_car_door = false;
            if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
            target = nullptr;
            // character_components(true) comes with the car work; skipped until then.
            Drive = false;
            transform().set_parent(nullptr);
            if (FreeLookCam* rig = free_look_cam_script.get())
                rig->m_UpdateType = AbstractTargetFollower::UpdateType::FixedUpdate;
        }
    }
    // The door walk, door opening and seating, door closing, getting out and the closing
    // door on the way out (go_towards_car_door, car_door_open_smoothness,
    // car_door_close_smoothness, get_out_of_car, close_door_outing_car) come with the car
    // work; their steps are skipped until then.
}

// ------------------------------------------------------------------ triggers

void Player_Tps_Controller::on_trigger_enter(Collider& other) {
    if (other.compare_tag(tags::car_sit_trigger) && !Drive) {
        set_active(car_drive_btn, true);
        object_that_hit = other.game_object();
    } else if (other.compare_tag(tags::Money)) {
        // The money pickup comes with the health and money work.
    }
    if (other.compare_tag(tags::AI_Cars)) {
        set_active(kick_btn, true);
        trigger_object_hitting_car = other.game_object();
    }
    if (other.compare_tag(tags::Pickable_Rifles)) {
        // Weapon pickup with "Equip_Rifles": comes with the firearms work.
    } else if (other.compare_tag(tags::Pickable_guns)) {
        // Weapon pickup with "Equip_Pistols": comes with the firearms work.
    }
}

void Player_Tps_Controller::on_trigger_exit(Collider& other) {
    if (!other.compare_tag(tags::car_sit_trigger)) return;
    set_active(car_drive_btn, false);
    // The car's own script, by type name: the car work owns that type.
    car_ai_get_components = other.transform().root().game_object()->get_component(
        std::string("main_car_ai_script"));
}
