/*
 * Finds the camera below the root on awake and takes its parent node as the pivot.
 */
#include "game/camera/pivot_based_camera_rig.h"

#include "engine/render/camera.h"

NIMBUS_REGISTER(PivotBasedCameraRig) {
    t.field("m_Cam", &PivotBasedCameraRig::m_Cam)
        .field("m_Pivot", &PivotBasedCameraRig::m_Pivot)
        .field("m_LastTargetPosition", &PivotBasedCameraRig::m_LastTargetPosition);
}

void PivotBasedCameraRig::awake() {
    engine::Camera* cam = get_component_in_children<engine::Camera>();
    // Without a camera, both references keep the values they already hold.
    if (cam == nullptr) return;
    m_Cam = cam->game_object();
    engine::Transform* pivot = cam->transform().parent();
    m_Pivot = pivot ? pivot->game_object() : nullptr;
}
