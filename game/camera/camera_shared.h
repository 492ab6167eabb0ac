#pragma once
// The camera subsystem's shared state, with its start-of-process value; FreeLookCam names it
// through a static reference.
#include "engine/core/object.h"

class FreeLookCam;

struct Camera_Shared {
    engine::Ref<FreeLookCam> cam_script;  // first instance wins
};

inline Camera_Shared camera_shared;

inline void reset_camera_shared() {
    camera_shared = Camera_Shared{};
}
