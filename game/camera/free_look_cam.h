#pragma once
// The hero's follow camera: the root follows the target, turns with "Mouse X"; the pivot tilts
// with "Mouse Y". While the hero drives, it trails the car from behind and above instead.
// Angles in degrees, times in game seconds, distances in metres.
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/camera/camera_shared.h"
#include "game/camera/pivot_based_camera_rig.h"

class FreeLookCam : public PivotBasedCameraRig {
    NIMBUS_COMPONENT(FreeLookCam, PivotBasedCameraRig)
  public:
    float m_MoveSpeed = 1.0f;           // fraction of the distance to the target per second
    float m_TurnSpeed = 1.5f;           // degrees per unit of stick input per frame
    float m_TurnSmoothing = 0.1f;       // > 0: slerp factor m_TurnSmoothing x frame time
    float m_TiltMax = 75.0f;            // largest downward tilt
    float m_TiltMin = 45.0f;            // largest upward tilt
    bool m_LockCursor = false;          // lock and hide the pointer (desktop)
    bool m_VerticalAutoReturn = false;  // tilt springs back to level with the stick
    float m_LookAngle = 0.0f;           // accumulated yaw
    float m_TiltAngle = 0.0f;           // current tilt (positive looks down)
    engine::Vec3 m_PivotEulers;         // the pivot's euler angles at creation
    engine::Quat m_PivotTargetRot;      // target local rotation of the pivot
    engine::Quat m_TransformTargetRot;  // target local rotation of the rig

    // The first instance created; later ones never replace it.
    static inline engine::Ref<FreeLookCam>& cam_script = camera_shared.cam_script;

    // Car-follow mode.
    float smooth = 0.3f;                // smoothing time of the angles; the aiming layer sets 0
    float distance = 5.0f;              // behind the target
    float height = 1.0f;                // above the target
    float Angle = 20.0f;                // pitch added to the target's
    std::uint32_t lineOfSightMask = 0;  // layer bits that shorten the distance; none by default
    float yVelocity = 0.0f;             // damping state of the yaw
    float xVelocity = 0.0f;             // damping state of the pitch

    engine::Ref<engine::GameObject> rotate_cam_guide;  // tutorial hint hidden on the first turn

    void awake() override;
    void update() override;
    void on_disable() override;

    void FollowTarget(float deltaTime) override;
    void Car_Follow_Method();
    // Length of the car-follow arm from `target` along `direction` (unit): the distance to the
    // first collider in lineOfSightMask (trigger volumes count, as in every query), else
    // `distance`.
    float AdjustLineOfSight(engine::Vec3 target, engine::Vec3 direction);

  private:
    void HandleRotationMovement();
};
