// The game's scenes and benchmark scenarios, registered with the engine's runner.
#include "content/register.h"

#include "content/first_scene.h"
#include "content/five_stars_bench.h"
#include "content/menu_scene.h"
#include "content/population_inspector.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "game/characters/character_inspector.h"

namespace content {

namespace {

engine::input::ScriptEntry entry(double at, std::initializer_list<const char*> held, float h = 0, float v = 0,
                                 float mouse_x = 0, std::vector<std::string> clicks = {}) {
    engine::input::ScriptEntry e;
    e.at = at;
    for (const char* b : held) e.state.held |= engine::input::button_bit(engine::input::button_index(b));
    e.state.axes[0] = h;
    e.state.axes[1] = v;
    e.state.axes[2] = mouse_x;
    e.state.move_stick = h != 0 || v != 0;
    e.state.clicks = std::move(clicks);
    return e;
}

// A minute of play over the whole city: walking, running with turns, a flash run, flights
// with the camera turning, landings. Running spends 3 stamina a second, so the runs add up to
// less than the 100 a fresh hero has (an empty bar stops the game for the refill offer).
std::vector<engine::input::ScriptEntry> run_and_fly_timeline() {
    return {
        entry(0.0, {}, 0, 1),
        entry(3.0, {"Run"}, 0.2f, 0),
        entry(7.0, {"Run"}, -0.4f, 0, 0.5f),
        entry(10.0, {}, 0.3f, 1),
        entry(16.0, {"Flash"}, 0, 1),
        entry(18.0, {}, 0, 1),
        entry(19.0, {}, 0, 0, 0, {"flyon_btn"}),
        entry(20.0, {"Run"}, 0, 1, 0.8f),
        entry(27.0, {}, 0.5f, 1),
        entry(34.0, {}, 0, 1, -0.6f),
        entry(40.0, {}, 0, 0, 0, {"flyoff_btn"}),
        entry(44.0, {"Run"}, 0.3f, 0, 0.3f),
        entry(49.0, {"Jump"}, 0, 1),
        entry(50.0, {}, -0.2f, 1),
        entry(56.0, {}, 0, 0),
    };
}

}  // namespace

void register_scenes() {
    if (!engine::scenes::has_scene(kMenuScene)) engine::scenes::register_scene(kMenuScene, build_menu_scene);
    if (!engine::scenes::has_scene(kFirstScene)) engine::scenes::register_scene(kFirstScene, build_first_scene);
    if (!engine::runtime::find_bench("first_run_fly"))
        engine::runtime::register_bench(
            "first_run_fly",
            {"the city with the hero walking, running, flash running and flying for a minute", kFirstScene, 60,
             run_and_fly_timeline(), {{"Tutorial_ingame", "1"}}});  // a returning player: no tutorial
    register_five_stars_bench();
    install_state_reporter();
    install_character_inspector();
    install_population_inspector();
}

engine::runtime::GameInfo game_info() {
    return {
        .title = "Nimbus City",
        .organisation = "Nimbus",
        .app = "Nimbus City",
        .default_scene = kMenuScene,  // the app opens on the splash; --scene first goes straight to play
        .summary_keys = {"hero", "wanted_level", "missions_passed", "active"},
    };
}

}  // namespace content
