// The follow camera: the FreeLookCam root follows the hero, the pivot tilts, the main camera
// sits behind and above the hero's shoulders with the shaker on it, and the aim point rides in
// front of the camera.
#include "content/first_scene.h"
#include "engine/render/camera.h"
#include "game/camera/camera_wall_guard.h"
#include "game/camera/free_look_cam.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/cross_hair.h"

using engine::GameObject;

namespace content {

namespace {
// Where the camera sits relative to the hero's feet: the pivot at shoulder height, the camera
// behind and above it looking level, so the hero stands in the lower middle of the view and
// the aim point (straight ahead of the view) is level with the camera: flight goes forward.
constexpr engine::Vec3 kPivotLocal{0, 1.7f, 0};
constexpr engine::Vec3 kCameraLocal{0.35f, 0.45f, -4.2f};
constexpr float kCameraPitch = 0.0f;
}  // namespace

CameraRigObjects build_camera_rig(const HeroObjects& hero, const content::city::Atmosphere& a) {
    CameraRigObjects r;
    const engine::Transform& ht = hero.root->transform();
    const float yaw = ht.euler_angles().y;

    // The root starts unturned: the rig reads the pivot's world rotation when it wakes and
    // applies it as the pivot's local one, so a turned root would turn the view twice. The
    // hero's heading goes in through m_LookAngle, which the first frame applies.
    r.root = GameObject::create("FreeLookCameraRig");
    r.root->transform().set_position(ht.position());

    r.pivot = GameObject::create("camera_pivot");
    r.pivot->transform().set_parent(&r.root->transform(), false);
    r.pivot->transform().set_local_position(kPivotLocal);

    r.camera = GameObject::create("main_cam");
    r.camera->set_tag("MainCamera");
    r.camera->transform().set_parent(&r.pivot->transform(), false);
    r.camera->transform().set_local_position(kCameraLocal);
    r.camera->transform().set_local_euler_angles({kCameraPitch, 0, 0});
    auto* cam = r.camera->add_component<engine::Camera>();
    cam->field_of_view = 65.0f;  // the controller's resting zoom
    cam->near_clip_plane = 0.2f;
    cam->far_clip_plane = 600.0f;
    cam->background = a.sky_horizon;
    r.camera->add_component<camera_shake_effect_action>();

    // The aim point: kept 70 m in front of the screen centre by its own component.
    r.crosshair = GameObject::create("CrossHair");
    r.crosshair->transform().set_parent(&r.camera->transform(), false);
    r.crosshair->add_component<CrossHair>()->image = "crosshair";

    // Added last so its creation step finds the camera and pivot among the children.
    auto* rig = r.root->add_component<FreeLookCam>();
    rig->m_Target = hero.root;
    rig->m_UpdateType = AbstractTargetFollower::UpdateType::FixedUpdate;
    rig->m_MoveSpeed = 8.0f;       // keeps up with a run; the flash run raises it further
    rig->m_TurnSpeed = 1.5f;
    rig->m_TurnSmoothing = 0.0f;   // the view answers the stick at once
    rig->m_TiltMax = 75.0f;
    rig->m_TiltMin = 45.0f;
    rig->m_LookAngle = yaw;
    rig->lineOfSightMask = 0;

    // After the rig, so its late follow (while getting into a car) is placed before the guard
    // looks at the view. The city's blocks, walls and props are on the default layer.
    r.camera->add_component<CameraWallGuard>()->close_hidden_layers = engine::layers::bit(layer_slots::Player);
    return r;
}

}  // namespace content
