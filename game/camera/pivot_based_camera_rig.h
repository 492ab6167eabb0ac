#pragma once
// A rig of three nodes: this root, a pivot child and the camera under the pivot.
#include "engine/math/vector.h"
#include "game/camera/abstract_target_follower.h"

class PivotBasedCameraRig : public AbstractTargetFollower {
    NIMBUS_COMPONENT(PivotBasedCameraRig, AbstractTargetFollower)
  public:
    engine::Ref<engine::GameObject> m_Cam;    // first camera among the rig's children
    engine::Ref<engine::GameObject> m_Pivot;  // the camera node's parent
    engine::Vec3 m_LastTargetPosition;        // world position, metres

    void awake() override;
};
