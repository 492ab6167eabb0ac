#pragma once
// The first-run tutorial of the scene "first" (tutorial.cpp) and the scene's small behaviours:
// sleeping prop groups, flickering street lights, pickups that tidy themselves away
// (scene_props.cpp). Units: metres, degrees, reference pixels.
#include "content/first_scene.h"
#include "content/missions.h"

namespace engine {
class Scene;
}

namespace content {

// The step panels over the HUD, the pointers at the real controls, and the hint triggers. Runs
// after every other builder of the scene: steps whose control the scene lacks are left out.
void build_tutorial(engine::Scene& scene, const content::city::CityLayout& layout, const HudObjects& hud,
                    const MissionObjects& missions);

// Prop groups near the hero's start that wake for his wake-up volume, a few flickering lamps at
// street corners, and dropped money that disappears when left lying.
void build_scene_props(engine::Scene& scene, const content::city::CityLayout& layout,
                       const HeroObjects& hero);

}  // namespace content
