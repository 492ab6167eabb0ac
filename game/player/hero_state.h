#pragma once
// The hero's part of a run report's state snapshot:
//   {"hero": {"position": [x, y, z], "health", "stamina", "money",
//             "flags": {"isflying", "run_player", "flash_mode", "shoot_pressed", "Drive", ...}},
//    "weapons": {"<weapon name>": {the six recorded values}},
//    "time_scale": ...}
// Read from Player_Tps_Controller::tps_controller; "hero" and "weapons" are null without one.
// Content hands this to the runner's state reporter.
#include <nlohmann/json.hpp>

nlohmann::json hero_state();
