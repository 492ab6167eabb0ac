#pragma once
// The one reset every test fixture calls: each subsystem's shared statics back to their
// start-of-process values, and the world speed the game changes (time scale and fixed step)
// back to the engine's. A new static joins its subsystem's list and is covered here with no
// fixture touched.
#include "engine/core/time.h"
#include "game/ads/ads_controller.h"
#include "game/camera/camera_shared.h"
#include "game/effects/effects_shared.h"
#include "game/foundation/foundation_shared.h"
#include "game/frontend/frontend_shared.h"
#include "game/player/player_shared.h"
#include "game/traffic/traffic_shared.h"

namespace testsupport {

inline void reset_shared_state() {
    reset_player_shared();
    reset_traffic_shared();
    reset_frontend_shared();
    reset_camera_shared();
    reset_foundation_shared();
    reset_effects_shared();
    AdsController::reset_shared();
    engine::time::set_time_scale(1.0f);
    engine::time::set_fixed_delta_time(0.02f);
}

}  // namespace testsupport
