#pragma once
// The hero's aiming layer over the follow camera: the main camera's field of view narrowed
// for aiming, widened for unarmed attacks and brought back to rest, the pivot returned to its
// rest position, and the spine bent toward the aim point. Degrees; rates per second.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "game/player/ref_helpers.h"

// One single-precision step of `value` toward `target` by factor `t` (clamped to [0, 1]).
// Within `arrival` of the target it lands exactly on it: an approach by a fixed factor
// otherwise stops a few units in the last place short, and a test for "back at rest" would
// never succeed.
float approach(float value, float target, float t, float arrival);

class Hero_Aiming {
  public:
    static constexpr float kAimFov = 38.0f;      // aiming or lasering
    static constexpr float kMeleeFov = 80.0f;    // unarmed attacks
    static constexpr float kFovArrival = 0.01f;  // a field of view this close is at its target

    engine::Ref<engine::GameObject> overview_joystick_guide;  // scene: tutorial hint
    engine::Ref<engine::GameObject> camera_pivot;      // scene; its parent carries FreeLookCam
    float camera_smooth_follow_when_not_shooting = 0;  // the rig's smooth at start-up
    engine::Ref<engine::Camera> main_cam;              // scene
    std::int32_t zoom_smooth = 5;                      // field-of-view rate, per second
    std::int32_t default_zoom_cam = 65;                // resting field of view
    engine::Vec3 offset;                               // spine aim offset, degrees
    engine::Vec3 pos_rand;                             // scratch target of the pivot
    engine::Vec3 first_pos;                            // the pivot's local position at start-up
    engine::Ref<engine::GameObject> spine;             // the animator's spine bone
    std::int32_t offset_X_selected = 0, offset_y_selected = 0, offset_Z_selected = 0;
    bool action_joystick_pressed = true;  // held, and the view has not settled back yet
    float when_camera_zoom_back = 0;      // the main camera's field of view at start-up

    // Start-up: the rest state of view, pivot and rig, and the spine bone.
    void capture_rest(const Hero_Parts& p);
    // The field of view one step toward `target` at `zoom_smooth`; lands within kFovArrival.
    void approach_fov(float target);

    void camera_zoom();             // toward 38, never below it
    void camera_far();              // toward 80
    void camera_zoom_default();     // pivot and view back to rest; clears the pressed flag there
    void camera_instant_default();  // the pivot snaps to rest
    void lock_rotation(const Hero_Parts& p);
    void default_player_rot_pos(const Hero_Parts& p);
};
