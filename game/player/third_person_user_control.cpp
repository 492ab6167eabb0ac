/*
 * Turns player input into calls to ThirdPersonCharacter::Move. awake claims the shared instance
 * slot if it is empty, start looks up the camera and the components on the same object once, and
 * fixed_update works from those handles. Each handle is tested when used, so a missing camera,
 * character or ragdoll helper does not stop the step.
 */
#include "game/player/third_person_user_control.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/characters/ragdoll_helper.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"

using namespace engine;

NIMBUS_REGISTER(ThirdPersonUserControl) {
    t.field("m_Character", &ThirdPersonUserControl::m_Character)
        .field("m_Cam", &ThirdPersonUserControl::m_Cam)
        .field("m_CamForward", &ThirdPersonUserControl::m_CamForward)
        .field("m_Move", &ThirdPersonUserControl::m_Move)
        .field("m_Jump", &ThirdPersonUserControl::m_Jump)
        .field("ragdoll", &ThirdPersonUserControl::ragdoll);
}

void ThirdPersonUserControl::awake() {
    if (!tp_usercontrol) tp_usercontrol = this;
}

void ThirdPersonUserControl::start() {
    if (Camera* main = Camera::main()) {
        m_Cam = main->game_object();
    } else {
        log::warning(
            "Warning: no main camera found. Third person character needs a Camera tagged "
            "\"MainCamera\", for camera-relative controls.");
    }
    m_Character = get_component<ThirdPersonCharacter>();
    ragdoll = get_component<RagdollHelper>();
}

void ThirdPersonUserControl::fixed_update() {
    if ((ragdoll && ragdoll->ragdolled) || Pause_functionality::pause) return;
    if (!m_Jump) m_Jump = input::get_button_down("Jump");

    float h = input::get_axis("Horizontal");
    float v = input::get_axis("Vertical");
    bool crouch = input::get_key(input::kCrouchKey);

    if (GameObject* cam = m_Cam.get()) {
        const Transform& ct = cam->transform();
        // Dropping y and normalizing again keeps the walking speed independent of camera pitch: a
        // forward of (0, -0.6, 0.8) becomes (0, 0, 1), not (0, 0, 0.8).
        m_CamForward = scale(ct.forward(), Vec3{1, 0, 1}).normalized();
        if (Player_Tps_Controller::run_player) {
            // A run always goes forward along the camera; the stick only steers.
            m_Move = (m_CamForward + ct.right() * h) * 2.0f;
        } else {
            m_Move = m_CamForward * v + ct.right() * h;
        }
    } else {
        m_Move = Vec3::forward() * v + Vec3::right() * h;
    }

    if (ThirdPersonCharacter* c = m_Character.get()) c->Move(m_Move, crouch, m_Jump);
    // Cleared even when no character took it, so a request is passed to Move at most once.
    m_Jump = false;
}
