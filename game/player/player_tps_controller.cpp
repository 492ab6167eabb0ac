// Player_Tps_Controller: creation, start-up, the late update's dispatch and trigger routing.
#include "game/player/player_tps_controller.h"

#include "engine/core/time.h"
#include "game/ads/ads_controller.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/frontend/cross_hair.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/player/third_person_character.h"
#include "game/player/third_person_user_control.h"

using namespace engine;

void Player_Tps_Controller::awake() {
    // Stamina is charged per frame, so its real duration depends on this rate. At 0.05 a frame, 60
    // frames cost 3 a second and 100 stamina lasts about 33 seconds; another rate changes that.
    time::set_target_frame_rate(60);
    if (!tps_controller) tps_controller = this;
    // A defeat in a car: the revival takes the hero out of it first.
    health.revival_starts = [](Behaviour* owner) {
        // The lambda captures nothing and gets the controller back from owner. The cast is valid
        // only while that pointer is the one parts() stores as owner.
        auto* self = static_cast<Player_Tps_Controller*>(owner);
        self->car.leave_on_revival(self->car_parts());
    };
    cam = Camera::main();
}

// Takes raw pointers out of the weak handles at the moment of the call. A part that is not set or
// has gone arrives as null, so a concern has to test it. Build a new set for each call instead of
// keeping one across frames.
Hero_Parts Player_Tps_Controller::parts() {
    Hero_Parts p;
    p.owner = this;
    p.self = &transform();
    p.animator = m_Animator.get();
    p.body = rb.get();
    p.audio = audio_source.get();
    p.rig = free_look_cam_script.get();
    p.aim_point = crosshair.get();
    return p;
}

// The user control and the capsule have no field here, so they are looked up on the hero at each
// call. first_pos is a copy: a later change to the aiming field does not reach a set already
// built.
Car_Parts Player_Tps_Controller::car_parts() {
    Car_Parts c;
    c.hero = parts();
    c.tp_character = tp_character.get();
    c.user_control = get_component<ThirdPersonUserControl>();
    c.capsule = get_component<CapsuleCollider>();
    c.player_from_tag = player_from_tag.get();
    c.camera_pivot = aiming.camera_pivot.get();
    c.first_pos = aiming.first_pos;
    c.kick_btn = melee.kick_btn.get();
    return c;
}

void Player_Tps_Controller::start() {
    AdsController::Instance().InitializeAds();
    // A scene that builds its camera after the hero has none at creation; shots need it.
    if (!cam) cam = Camera::main();

    player_from_tag = GameObject::find_with_tag(tags::Player);
    m_Animator = get_component<Animator>();
    car.start_visit(*game_object());

    // The rig is looked for on the pivot's direct parent only; inserting an object between the two
    // would leave the follow camera unfound.
    if (GameObject* pivot = aiming.camera_pivot.get()) {
        if (Transform* rig = pivot->transform().parent())
            free_look_cam_script = rig->game_object()->get_component<FreeLookCam>();
    }
    // Read before a flash run can raise the rig's speed to 50, because this is the value put back
    // when the run ends.
    if (FreeLookCam* rig = free_look_cam_script.get())
        movement.move_cam_speed_bydefault = rig->m_MoveSpeed;

    // Has to follow the rig lookup, since parts() copies that pointer now. The rigidbody is
    // fetched further down, so the body in this set can still be null.
    aiming.capture_rest(parts());
    first_rot_player = transform().euler_angles();
    if (GameObject* ch = crosshair.get()) cross_hair_script_ref = ch->get_component<CrossHair>();
    tp_character = get_component<ThirdPersonCharacter>();
    melee.melee_combo_selected = Melee_Combos_Selection::melee_combo1;
    rb = get_component<Rigidbody>();
    ragdoll_script_functionality = get_component<RagdollHelper>();

    health.show_score_or_money();
    firearms.fill_pools();
    health.start_visit(transform().position());
    movement.load_stamina();
    store.load_store();
    records.load_all(firearms.guns);
}

// The money display comes before the pause test, so a purchase made while paused still shows.
// Everything after that test waits for the pause to end.
void Player_Tps_Controller::late_update() {
    health.show_score_or_money();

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
        // A hero in a car keeps his kinematic body when the pause ends; making it dynamic would
        // hand him back to physics during the ride.
        if (body && !car.Drive) body->set_kinematic(false);
        pause_once = false;
    }

    const Hero_Parts p = parts();
    if (tp_character && !car.Drive) {
        if (Touch_joystick_optimise::move_joystick_touch)
            player_detail::tutorial_hint_done(movement.move_joystick_guide, 2);
        action_stick_section(p);
        movement.run_and_flash(p, aiming, melee, firearms.lazer_object);
        melee.knock_back_boost();
        // Drive is not tested again after this branch, so a ride that begins during these calls
        // gets its first car_section on the next frame.
        return;
    }
    if (car.Drive) car.car_section(car_parts(), movement.move_joystick_guide);
}

// action_joystick_pressed is the latch between holding and releasing. Holding the stick sets it,
// and the release steps then repeat each frame until camera_zoom_default finds the view at rest
// and clears it.
void Player_Tps_Controller::action_stick_section(const Hero_Parts& p) {
    const bool armed = firearms.armed();
    if (Touch_joystick_optimise::action_joystick_touch) {
        aiming.action_joystick_pressed = true;
        if (armed) {
            player_detail::tutorial_hint_done(aiming.overview_joystick_guide, 4);
            selected_gun_animation(firearms.gun_name_selected, true);
            // Smoothing stays off while a gun is aimed; the release below restores the resting
            // value.
            if (p.rig) p.rig->smooth = 0.0f;
            shoot_pressed = true;
            aiming.lock_rotation(p);
            aiming.camera_zoom();
            firearms.gun_active_check = true;
            // With melee_attack set, an armed hero goes on into the melee steps, so camera_zoom
            // and camera_far both move the field of view in that frame.
            if (!melee.melee_attack) return;
        } else {
            melee.start_attack(p);
        }
        // Eases toward 80 degrees by 5 times the frame time: at 60 frames a second, a view of 60
        // moves by 20/12 to about 61.7.
        aiming.camera_far();
        melee.melee_target_scan(p);
        // The first combo is also the laser's slot: fire_laser decides whether a ray is cast this
        // frame. Other combos strike and turn to the target instead.
        if (melee.melee_combo_selected == Melee_Combos_Selection::melee_combo1) {
            if (firearms.fire_laser(p, movement, aiming)) Laser_Ray();
        } else {
            melee.hold_combo(p);
            melee.face_target(p);
        }
        return;
    }

    if (!aiming.action_joystick_pressed) return;
    // Released, and the view has not settled back yet.
    if (armed) {
        shoot_pressed = false;
        aiming.camera_zoom_default();
        aiming.default_player_rot_pos(p);
        if (CrossHair* ch = cross_hair_script_ref.get()) ch->resetpos_crosshair();
        firearms.lower_gun(p);
    }
    melee.release(p);
    if (p.rig) p.rig->smooth = aiming.camera_smooth_follow_when_not_shooting;
    firearms.stop_laser();
    // An armed release eases twice per frame, here and above. With a pivot step of 0.1, that
    // covers 1 - 0.9 * 0.9 = 0.19 of the remaining distance. The latch is tested only on entry, so
    // the frame that clears it still finishes these steps.
    aiming.camera_zoom_default();
    aiming.default_player_rot_pos(p);
}

void Player_Tps_Controller::on_trigger_enter(Collider& other) {
    // seat_entered runs for every collider, and one it claims is not tried as money. The car and
    // weapon tests below do not depend on its answer.
    if (!car.seat_entered(other) && other.compare_tag(tags::Money))
        health.money_pickup(other, parts(), audio_source2.get(), firearms.pickup_sound_effect);
    if (other.compare_tag(tags::AI_Cars)) melee.car_in_reach(other);
    const bool rifle = other.compare_tag(tags::Pickable_Rifles);
    if (!rifle && !other.compare_tag(tags::Pickable_guns)) return;
    firearms.weapon_pickup(other, rifle ? anim::Equip_Rifles : anim::Equip_Pistols, m_Animator.get(),
                           audio_source2.get(), records, aiming);
    // The quick-selection button shows the weapon now in hand (its counter waits for the
    // first shot).
    if (firearms.gun_name_selected == other.game_object()->name())
        store.show_only_icon(firearms.gun_name_selected);
}

void Player_Tps_Controller::on_trigger_exit(Collider& other) {
    car.seat_left(other);
}

float Player_Tps_Controller::player_health_functionality(int damage) {
    return health.player_health_functionality(damage, ragdoll_script_functionality.get());
}

void Player_Tps_Controller::test_reward() {
    health.test_reward(parts(), ragdoll_script_functionality.get());
}

void Player_Tps_Controller::Retrieve_with_money() {
    health.Retrieve_with_money(parts(), ragdoll_script_functionality.get());
}

void Player_Tps_Controller::retrieve_ragdoll() {
    health.retrieve_ragdoll(parts(), ragdoll_script_functionality.get());
}

void Player_Tps_Controller::selected_gun_animation(const std::string& name, bool trigger) {
    firearms.selected_gun_animation(name, trigger, m_Animator.get(), cross_hair_script_ref.get(),
                                    records);
}

Hero_Firearms::Shot_Parts Player_Tps_Controller::shot_parts() {
    Hero_Firearms::Shot_Parts s;
    s.hero = game_object();
    // A missing camera must become null here, since taking its transform would dereference an
    // empty handle.
    s.cam = cam ? &cam->transform() : nullptr;
    s.crosshair = crosshair.get();
    s.audio = audio_source.get();
    s.audio2 = audio_source2.get();
    s.owner = this;
    s.shaker = shakeit.get();
    s.cross_hair = cross_hair_script_ref.get();
    s.must_have_enemy = melee.must_have_enemy;
    return s;
}

void Player_Tps_Controller::gun_aim_recoil() {
    if (camera_shake_effect_action* shaker = shakeit.get()) start_routine(shaker->shake(0.1f));
}

void Player_Tps_Controller::gun_aim_recoil_default() {
    if (CrossHair* ch = cross_hair_script_ref.get()) ch->resetpos_crosshair();
}

Store_Parts Player_Tps_Controller::store_parts() {
    // The values are matched by position, so they must keep the member order of Store_Parts. The
    // two audio sources share a type, and swapping them would still compile.
    return Store_Parts{firearms,         records,          melee,
                       health,           movement,         aiming,
                       m_Animator.get(), audio_source.get(), audio_source2.get()};
}

Melee_Parts Player_Tps_Controller::melee_parts() {
    Melee_Parts m;
    m.hero = parts();
    m.shaker = shakeit.get();
    m.view = &aiming;
    return m;
}

void Player_Tps_Controller::melee_hit(const char* name) {
    // A name that find_hit does not know deals no hit and gives no error, so the strings in the
    // header's event methods must match its entries exactly.
    if (const Melee_Hit* h = Hero_Melee::find_hit(name)) melee.hit(*h, melee_parts());
}
