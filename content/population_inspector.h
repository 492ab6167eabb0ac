#pragma once
// The developer inspector's view of the living city: the population manager's read-out (each
// pool's active members against its limit and size, the spawn radii, the rest radii and the
// wanted level) and the "character targets" overlay, a line from every active character to
// what it is after (its target, or else the path node it walks to).
#include <string>
#include <vector>

class AI_Manager;
namespace engine {
class Scene;
}

namespace content {

std::vector<std::string> describe_population(const AI_Manager& manager);
// This frame's lines of the overlay: one pair per active character with somewhere to go.
void add_character_target_lines(const engine::Scene& scene);
inline constexpr const char* kCharacterTargetsOverlay = "character targets";
// Shows describe_population under the manager and offers the overlay.
void install_population_inspector();

}  // namespace content
