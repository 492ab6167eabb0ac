// Player_Tps_Controller: the aiming layer over the follow camera (field of view, pivot rest,
// the spine bent toward the aim point).
#include "engine/core/time.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"

using namespace engine;

namespace {
constexpr float kAimFov = 38.0f;    // degrees, aiming or lasering
constexpr float kMeleeFov = 80.0f;  // degrees, unarmed attacks
}  // namespace

void Player_Tps_Controller::camera_zoom() {
    Camera* c = main_cam.get();
    if (!c || c->field_of_view < kAimFov) return;  // never narrows below 38
    c->field_of_view =
        engine::lerp(c->field_of_view, kAimFov, time::delta_time() * static_cast<float>(zoom_smooth));
}

void Player_Tps_Controller::camera_far() {
    Camera* c = main_cam.get();
    if (!c) return;
    c->field_of_view = engine::lerp(c->field_of_view, kMeleeFov, time::delta_time() * 5.0f);
}

void Player_Tps_Controller::camera_zoom_default() {
    pos_rand = first_pos;
    GameObject* pivot = camera_pivot.get();
    if (pivot)
        pivot->transform().set_local_position(engine::lerp(pivot->transform().local_position(), first_pos, 0.1f));
    Camera* c = main_cam.get();
    if (c)
        c->field_of_view = engine::lerp(c->field_of_view, static_cast<float>(default_zoom_cam),
                                time::delta_time() * static_cast<float>(zoom_smooth));
    // Exact on the field of view: after the first aim the approach stops just short, so the
    // release step keeps re-applying the rest state while the stick is up.
    if (pivot && c && approx_equal(pivot->transform().local_position(), first_pos) &&
        c->field_of_view == when_camera_zoom_back)
        action_joystick_pressed = false;
}

void Player_Tps_Controller::camera_instant_default() {
    if (GameObject* pivot = camera_pivot.get()) pivot->transform().set_local_position(first_pos);
}

void Player_Tps_Controller::lock_rotation() {
    offset = Vec3{static_cast<float>(offset_X_selected), static_cast<float>(offset_y_selected),
                  static_cast<float>(offset_Z_selected)};
    ThirdPersonCharacter* mover = ThirdPersonCharacter::tp_character.get();
    float forward = mover ? mover->m_ForwardAmount : 0.0f;
    GameObject* aim = crosshair.get();
    if (!aim) return;
    const Vec3 aim_at = aim->transform().position();
    if (GameObject* s = spine.get()) {
        // After animation, so this overrides the animated spine for the frame.
        Transform& st = s->transform();
        st.look_at(aim_at);
        st.set_rotation(st.rotation() * Quat::euler(offset));
    }
    if (forward == 0.0f) {
        // Standing: half of the way toward the aim point each frame, kept level.
        transform().look_at(aim_at);
        Quat local = transform().local_rotation();
        Quat level = Quat::euler(0.0f, transform().local_euler_angles().y, 0.0f);
        transform().set_local_rotation(slerp(local, level, 0.5f));
    }
}

void Player_Tps_Controller::default_player_rot_pos() {
    Vec3 e = transform().local_euler_angles();
    transform().set_local_euler_angles(Vec3{0.0f, e.y, 0.0f});
}
