#pragma once
// The driving controls under the HUD's drive_car_ui (shown while the hero drives).
#include "engine/core/game_object.h"

namespace content {

void build_car_ui(engine::GameObject* drive_car_ui);

}  // namespace content
