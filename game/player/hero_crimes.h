#pragma once
// The hero's crimes: every report counts in `crimes_reported` and goes to the wanted level of
// the scene's population manager, when there is one.
#include "game/player/player_shared.h"
#include "game/traffic/ai_manager.h"

namespace player_detail {

inline void report_crime() {
    ++player_shared.crimes_reported;
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->police_five_stars();
}

}  // namespace player_detail
