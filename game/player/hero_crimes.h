#pragma once
// The hero's crimes: every report counts in `crimes_reported`, the wanted level's input.
#include "game/player/player_shared.h"

namespace player_detail {

inline void report_crime() {
    ++player_shared.crimes_reported;
}

}  // namespace player_detail
