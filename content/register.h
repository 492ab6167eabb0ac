#pragma once
// Registers the game's scenes ("Menu" and "first") and the benchmark scenarios over them with the engine,
// and installs the run report's game-state hook. Idempotent; call before the runner starts.
#include "engine/runtime/runtime.h"

namespace content {
void register_scenes();
// The game as the runner presents it: its title, its data folder, the scene a run starts in
// and the state keys a run's summary prints.
engine::runtime::GameInfo game_info();
}  // namespace content
