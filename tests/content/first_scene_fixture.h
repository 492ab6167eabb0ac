#pragma once
// Runs the real scene "first" headless, as the runner does: the input layer, the null renderer
// and audio device, a data folder of the test's own, and a fixed seed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "content/first_scene.h"
#include "content/register.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/navigation/navigation.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/pointer.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_tps_controller.h"

namespace content::testing {

inline std::string fresh_folder(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("nimbus-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// One engine with the scene loaded. The data folder is the caller's (a fresh one by default);
// the navigation mesh is cached in a folder shared by the whole test run, so only the first
// load bakes it.
class FirstScene {
public:
    explicit FirstScene(std::string data_folder = fresh_folder("first")) : folder(std::move(data_folder)) {
        engine::log::set_echo(false);
        engine::log::clear();
        // Shared statics survive from an earlier engine in the same process; a new game starts
        // with them as the game's own start-up does.
        Player_Tps_Controller::isflying = false;
        Player_Tps_Controller::shoot_pressed = false;
        Player_Tps_Controller::run_player = false;
        Player_Tps_Controller::flash_mode = false;
        Player_Tps_Controller::not_allowed_to_walk = false;
        Player_Tps_Controller::switch_camera_towards_car = false;
        Pause_functionality::pause = false;
        engine::storage::set_data_folder(folder);
        engine::random::seed(7);
        in = &eng.system<engine::Input>();
        engine::render::install(eng, nullptr);
        engine::audio::install(eng, true);
        content::register_scenes();
        loaded = engine::scenes::load_now(kFirstScene);
    }
    ~FirstScene() { engine::storage::set_data_folder(""); }

    void frames(int n) { eng.run_frames(n, 1.0f / 60.0f); }
    Player_Tps_Controller* controller() const { return Player_Tps_Controller::tps_controller.get(); }
    engine::GameObject* hero() const { return engine::GameObject::find_with_tag("Player"); }

    std::string folder;
    engine::Engine eng;
    engine::Input* in = nullptr;
    bool loaded = false;
};

inline engine::input::ScriptEntry at(double t, std::uint32_t held = 0, float h = 0, float v = 0,
                                     std::vector<std::string> clicks = {}) {
    engine::input::ScriptEntry e;
    e.at = t;
    e.state.held = held;
    e.state.axes[0] = h;
    e.state.axes[1] = v;
    e.state.move_stick = h != 0 || v != 0;
    e.state.clicks = std::move(clicks);
    return e;
}
inline std::uint32_t bit(const char* button) {
    return engine::input::button_bit(engine::input::button_index(button));
}

}  // namespace content::testing
