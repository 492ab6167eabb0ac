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
#include "engine/navigation/nav_mesh_world.h"
#include "engine/navigation/navigation.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/pointer.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_tps_controller.h"
#include "shared_nav_cache.h"
#include "support/shared_state.h"

namespace content::testing {

// Every folder the scenes of one test process use sits in one temporary folder of that
// process (mkdtemp: unique when processes run at once), removed when the process ends.
inline const std::filesystem::path& process_folder() {
    struct Root {
        std::filesystem::path path;
        Root() {
            std::error_code ec;
            std::string pattern = (std::filesystem::temp_directory_path(ec) / "nimbus-first-XXXXXX").string();
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~Root() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const Root root;
    return root.path;
}

// A fresh, empty folder (a fresh installation's data folder), gone at the latest when the
// process ends.
inline std::string fresh_folder(const char* tag) {
    std::string pattern = (process_folder() / (std::string(tag) + "-XXXXXX")).string();
    if (process_folder().empty() || !mkdtemp(pattern.data())) return {};
    return pattern;
}

// One engine with the scene loaded. The data folder is the caller's, or a fresh one of the
// scene's own that goes with it; the navigation mesh comes from a cache shared by the whole
// test run (see SharedNavCache), so only the first load bakes it.
class FirstScene {
    // Declared first so that it goes last, after the engine has let go of the folder.
    struct OwnFolder {
        std::string path;
        ~OwnFolder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } own_folder_;

public:
    // The first-run tutorial freezes the game over its step panels; scenes load with it
    // finished unless a test asks for it.
    enum class Tutorial { Finished, AsStored };
    explicit FirstScene(Tutorial t = Tutorial::Finished) : FirstScene(fresh_folder("first"), t) {
        own_folder_.path = folder;
    }
    explicit FirstScene(std::string data_folder, Tutorial t = Tutorial::Finished)
        : folder(std::move(data_folder)) {
        engine::log::set_echo(false);
        engine::log::clear();
        // Shared statics survive from an earlier engine in the same process; a new game starts
        // with them as a fresh process has them.
        testsupport::reset_shared_state();
        engine::storage::set_data_folder(folder);
        if (t == Tutorial::Finished) Save_Playerpref::Save_string("Tutorial_ingame", "1");
        engine::random::seed(7);
        in = &eng.system<engine::Input>();
        engine::render::install(eng, nullptr);
        engine::audio::install(eng, true);
        content::register_scenes();
        // The city's mesh comes from the cache the tests share: lent to the data folder, where
        // the scene looks, and baked (or loaded) while the cache is held.
        SharedNavCache nav_cache;
        nav_cache.lend_to(folder);
        loaded = engine::scenes::load_now(kFirstScene);
        if (loaded) eng.active_scene().system<engine::NavMeshWorld>().ensure_baked();
        nav_cache.keep_from(folder);
    }
    ~FirstScene() {
        engine::storage::set_data_folder("");
        engine::navigation::set_cache_folder("");
    }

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
