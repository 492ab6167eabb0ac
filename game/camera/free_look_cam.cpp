/*
 * Turns and places the hero's camera in two modes, chosen anew in each update by the controller's
 * static switch. On foot, update only rotates the root and the pivot, and the position comes from
 * FollowTarget, called by the base class in its configured mode. Behind a car, Car_Follow_Method
 * sets rotation and position together. The two modes share m_LookAngle and m_TiltAngle, which the
 * car mode rewrites so that the walking mode can take over from its view.
 */
#include "game/camera/free_look_cam.h"

#include <limits>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/ui/cursor.h"
#include "game/frontend/tutorial_ingame.h"

// The hero's controller owns the car-follow switch. The controller drives this rig, so only
// its header is read here: the switch is an inline static and needs no link to the player.
#include "game/player/player_tps_controller.h"

NIMBUS_REGISTER(FreeLookCam) {
    t.field("m_MoveSpeed", &FreeLookCam::m_MoveSpeed)
        .field("m_TurnSpeed", &FreeLookCam::m_TurnSpeed)
        .field("m_TurnSmoothing", &FreeLookCam::m_TurnSmoothing)
        .field("m_TiltMax", &FreeLookCam::m_TiltMax)
        .field("m_TiltMin", &FreeLookCam::m_TiltMin)
        .field("m_LockCursor", &FreeLookCam::m_LockCursor)
        .field("m_VerticalAutoReturn", &FreeLookCam::m_VerticalAutoReturn)
        .field("m_LookAngle", &FreeLookCam::m_LookAngle)
        .field("m_TiltAngle", &FreeLookCam::m_TiltAngle)
        .field("m_PivotEulers", &FreeLookCam::m_PivotEulers)
        .field("m_PivotTargetRot", &FreeLookCam::m_PivotTargetRot)
        .field("m_TransformTargetRot", &FreeLookCam::m_TransformTargetRot)
        .field("smooth", &FreeLookCam::smooth)
        .field("distance", &FreeLookCam::distance)
        .field("height", &FreeLookCam::height)
        .field("Angle", &FreeLookCam::Angle)
        .field("lineOfSightMask", &FreeLookCam::lineOfSightMask)
        .field("yVelocity", &FreeLookCam::yVelocity)
        .field("xVelocity", &FreeLookCam::xVelocity)
        .field("rotate_cam_guide", &FreeLookCam::rotate_cam_guide);
    t.method("Car_Follow_Method", &FreeLookCam::Car_Follow_Method);
}

namespace {
bool car_follow_requested() { return Player_Tps_Controller::switch_camera_towards_car; }

void apply_cursor_lock(bool lock) {
    engine::cursor::set_lock_state(lock ? engine::cursor::LockMode::Locked
                                        : engine::cursor::LockMode::None);
    engine::cursor::set_visible(!lock);
}
}  // namespace

void FreeLookCam::awake() {
    // Must come first: the base looks up m_Pivot, which is read below.
    PivotBasedCameraRig::awake();
    if (!cam_script) cam_script = this;
    apply_cursor_lock(m_LockCursor);
    if (engine::GameObject* pivot = m_Pivot.get()) {
        m_PivotEulers = pivot->transform().rotation().euler_angles();
        m_PivotTargetRot = pivot->transform().local_rotation();
    }
    m_TransformTargetRot = transform().local_rotation();
}

void FreeLookCam::update() {
    if (car_follow_requested())
        Car_Follow_Method();
    else
        HandleRotationMovement();
    // Letting go of button 0 takes the pointer again if something released it in the meantime.
    if (m_LockCursor && engine::input::get_mouse_button_up(0)) apply_cursor_lock(true);
}

void FreeLookCam::on_disable() {
    // Gives the pointer back whatever m_LockCursor says. With that flag set, a rig that runs again
    // locks it at the next release of button 0.
    apply_cursor_lock(false);
}

void FreeLookCam::FollowTarget(float deltaTime) {
    engine::GameObject* target = m_Target.get();
    if (target == nullptr) return;
    // Covers a share of the remaining gap, so the approach slows as it closes: at speed 1 and a
    // 0.02 s step, a 10 m gap shrinks by 0.2 m.
    transform().set_position(engine::lerp(transform().position(), target->transform().position(),
                                          deltaTime * m_MoveSpeed));
}

void FreeLookCam::HandleRotationMovement() {
    // A frozen game (time scale 0) must not turn the view.
    if (engine::time::time_scale() < std::numeric_limits<float>::denorm_min()) return;

    const float x = engine::input::get_axis("Mouse X");
    const float y = engine::input::get_axis("Mouse Y");

    engine::GameObject* guide = rotate_cam_guide.get();
    // Hiding the guide makes this test fail on the following frames, so the tutorial is moved on
    // once and not on every frame of the turn.
    if (x != 0.0f && Tutorial_ingame::tutorial_mode && guide != nullptr && guide->active_self()) {
        guide->set_active(false);
        if (Tutorial_ingame* tutorial = Tutorial_ingame::tutorial_ingame_script.get())
            tutorial->next_tutorial(4.0f);
    }

    // No frame time enters here: an axis value of 2 at m_TurnSpeed 1.5 adds 3 degrees, however
    // long the frame was.
    m_LookAngle += x * m_TurnSpeed;
    m_TransformTargetRot = engine::Quat::euler(0.0f, m_LookAngle, 0.0f);

    if (m_VerticalAutoReturn) {
        // The tilt is computed from the stick alone and not accumulated, so a centred stick gives
        // 0. With the default limits, y = 0.5 gives -22.5 (up) and y = -0.5 gives 37.5 (down).
        m_TiltAngle =
            y > 0.0f ? engine::lerp(0.0f, -m_TiltMin, y) : engine::lerp(0.0f, m_TiltMax, -y);
    } else {
        m_TiltAngle -= y * m_TurnSpeed;
        // m_TiltMin is stored as a positive number and negated here, so the defaults allow -45 to
        // 75 degrees.
        m_TiltAngle = engine::clamp(m_TiltAngle, -m_TiltMin, m_TiltMax);
    }
    // Only the x angle follows the stick; y and z stay as awake captured them.
    m_PivotTargetRot = engine::Quat::euler(m_TiltAngle, m_PivotEulers.y, m_PivotEulers.z);

    engine::GameObject* pivot = m_Pivot.get();
    if (m_TurnSmoothing > 0.0f) {
        // The share of the remaining angle turned this frame: 0.1 at a 0.02 s frame is 0.002. The
        // target angles above move at once, and the nodes trail behind them.
        const float t = m_TurnSmoothing * engine::time::delta_time();
        if (pivot != nullptr)
            pivot->transform().set_local_rotation(
                engine::slerp(pivot->transform().local_rotation(), m_PivotTargetRot, t));
        transform().set_local_rotation(
            engine::slerp(transform().local_rotation(), m_TransformTargetRot, t));
    } else {
        if (pivot != nullptr) pivot->transform().set_local_rotation(m_PivotTargetRot);
        transform().set_local_rotation(m_TransformTargetRot);
    }
}

void FreeLookCam::Car_Follow_Method() {
    engine::GameObject* target = m_Target.get();
    if (target == nullptr) return;
    const float dt = engine::time::delta_time();
    const engine::Vec3 rig = transform().euler_angles();
    const engine::Vec3 aim = target->transform().euler_angles();
    // With the default Angle of 20, a car standing level is viewed 20 degrees downward. xVelocity
    // and yVelocity carry the damping state from frame to frame, so they have to stay fields.
    const float pitch = engine::smooth_damp_angle(rig.x, aim.x + Angle, xVelocity, smooth, dt);
    const float yaw = engine::smooth_damp_angle(rig.y, aim.y, yVelocity, smooth, dt);
    transform().set_euler_angles({pitch, yaw, 0.0f});
    // On foot again the view goes on from where the car left it: behind the hero, level.
    m_LookAngle = yaw;
    m_TiltAngle = 0.0f;

    // Reads the rotation written just above, so the arm uses this frame's angles. At a pitch of 20
    // degrees and 5 m it ends about 4.7 m behind and 1.7 m above the origin point.
    const engine::Vec3 direction = transform().rotation() * engine::Vec3::back();
    const engine::Vec3 origin = target->transform().position() + engine::Vec3{0.0f, height, 0.0f};
    const float length = AdjustLineOfSight(origin, direction);

    // A tilt left over from walking would add to the pitch that the root already carries here.
    if (engine::GameObject* pivot = m_Pivot.get())
        pivot->transform().set_local_rotation(engine::Quat::identity());
    transform().set_position(origin + direction * length);
}

float FreeLookCam::AdjustLineOfSight(engine::Vec3 target, engine::Vec3 direction) {
    engine::physics::RaycastHit hit;
    // The ray is as long as the arm, so a hit can only shorten it: a collider 3 m away turns an
    // arm of 5 into 3.
    if (engine::physics::raycast(target, direction, &hit, distance, lineOfSightMask))
        return hit.distance;
    return distance;
}
