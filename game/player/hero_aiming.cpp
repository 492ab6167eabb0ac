/*
 * Moves the camera's field of view and pivot between aiming, melee and rest, and turns the spine
 * and body toward an aim point. capture_rest has to run first, because the return to rest aims at
 * and tests against the values it stores. The zoom methods each advance one step per call, so they
 * must be called repeatedly to reach their targets.
 */
#include "game/player/hero_aiming.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "game/camera/free_look_cam.h"
#include "game/player/third_person_character.h"

using namespace engine;

float approach(float value, float target, float t, float arrival) {
    const float next = engine::lerp(value, target, t);
    return std::fabs(next - target) <= arrival ? target : next;
}

// Call it while view and pivot are still at rest: a later call would record a zoomed view as the
// rest state. Parts that are missing leave their stored values unchanged, but an animator without
// a spine bone clears spine.
void Hero_Aiming::capture_rest(const Hero_Parts& p) {
    if (Camera* c = main_cam.get()) when_camera_zoom_back = c->field_of_view;
    if (p.animator) {
        Transform* s = p.animator->bone(HumanBone::Spine);
        spine = s ? s->game_object() : nullptr;
    }
    if (GameObject* pivot = camera_pivot.get()) first_pos = pivot->transform().local_position();
    if (p.rig) camera_smooth_follow_when_not_shooting = p.rig->smooth;
}

void Hero_Aiming::approach_fov(float target) {
    Camera* c = main_cam.get();
    if (!c) return;
    // The factor is frame time times rate: at 0.02 s and zoom_smooth 5 it is 0.1, so a view of 65
    // heading for 38 goes to 62.3.
    c->field_of_view = approach(c->field_of_view, target,
                                time::delta_time() * static_cast<float>(zoom_smooth), kFovArrival);
}

void Hero_Aiming::camera_zoom() {
    Camera* c = main_cam.get();
    if (!c || c->field_of_view < kAimFov) return;  // never narrows below 38
    approach_fov(kAimFov);
}

void Hero_Aiming::camera_far() {
    Camera* c = main_cam.get();
    if (!c) return;
    // Uses its own rate of 5 and a plain lerp, so it closes in on 80 without the exact landing
    // that approach gives.
    c->field_of_view = engine::lerp(c->field_of_view, kMeleeFov, time::delta_time() * 5.0f);
}

void Hero_Aiming::camera_zoom_default() {
    pos_rand = first_pos;
    GameObject* pivot = camera_pivot.get();
    if (pivot) {
        Transform& t = pivot->transform();
        // A fixed tenth of the remaining distance per call, not scaled by frame time, so the
        // pivot's speed follows the call rate.
        const Vec3 next = engine::lerp(t.local_position(), first_pos, 0.1f);
        t.set_local_position(approx_equal(next, first_pos) ? first_pos : next);
    }
    // The view settles on default_zoom_cam, while the test below compares it with the start-up
    // view; the pressed flag clears only if the two are equal.
    approach_fov(static_cast<float>(default_zoom_cam));
    Camera* c = main_cam.get();
    // Both approaches land on their targets, so this succeeds once the view is back.
    if (pivot && c && approx_equal(pivot->transform().local_position(), first_pos) &&
        c->field_of_view == when_camera_zoom_back)
        action_joystick_pressed = false;
}

void Hero_Aiming::camera_instant_default() {
    if (GameObject* pivot = camera_pivot.get()) pivot->transform().set_local_position(first_pos);
}

void Hero_Aiming::lock_rotation(const Hero_Parts& p) {
    offset = Vec3{static_cast<float>(offset_X_selected), static_cast<float>(offset_y_selected),
                  static_cast<float>(offset_Z_selected)};
    ThirdPersonCharacter* mover = ThirdPersonCharacter::tp_character.get();
    // Without a character the amount counts as 0, so the body is turned as if standing.
    const float forward = mover ? mover->m_ForwardAmount : 0.0f;
    GameObject* aim = p.aim_point;
    if (!aim) return;
    const Vec3 aim_at = aim->transform().position();
    if (GameObject* s = spine.get()) {
        // After animation, so this overrides the animated spine for the frame.
        Transform& st = s->transform();
        st.look_at(aim_at);
        // look_at sets the rotation afresh on each call, so the offset does not build up from
        // frame to frame.
        st.set_rotation(st.rotation() * Quat::euler(offset));
    }
    if (forward == 0.0f && p.self) {
        // Standing: half of the way toward the aim point each frame, kept level.
        Transform& self = *p.self;
        self.look_at(aim_at);
        Quat local = self.local_rotation();
        Quat level = Quat::euler(0.0f, self.local_euler_angles().y, 0.0f);
        // look_at has already applied the whole yaw, and level shares it, so the blend only halves
        // the tilt: a pitch of 20 degrees is left at 10.
        self.set_local_rotation(slerp(local, level, 0.5f));
    }
}

// Drops the pitch and roll that lock_rotation can leave on the body, keeping its local yaw.
void Hero_Aiming::default_player_rot_pos(const Hero_Parts& p) {
    if (!p.self) return;
    Vec3 e = p.self->local_euler_angles();
    p.self->set_local_euler_angles(Vec3{0.0f, e.y, 0.0f});
}
