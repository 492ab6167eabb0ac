#pragma once
// Registers the game's scenes ("first") and the benchmark scenarios over them with the engine,
// and installs the run report's game-state hook. Idempotent; call before the runner starts.
namespace content {
void register_scenes();
}  // namespace content
