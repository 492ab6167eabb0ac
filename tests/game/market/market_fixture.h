#pragma once
// A hand-built market: the UI manager's market half with plain objects for the room, the play
// camera, the play controls, the HUD's panels and the three pages, on a fresh data folder and
// with an ad SDK that always fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"
#include "engine/ui/widgets.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "support/shared_state.h"

namespace markettest {

using engine::GameObject;

struct MarketFixture : ::testing::Test {
    std::string folder;
    engine::Engine eng;

    MarketFixture() {
        folder = (std::filesystem::temp_directory_path() / "nimbus-market-XXXXXX").string();
        if (mkdtemp(folder.data()) != nullptr) engine::storage::set_data_folder(folder);
        engine::log::set_echo(false);
        engine::log::clear();
        testsupport::reset_shared_state();
        EXPECT_TRUE(engine::services::configure_ads("fill=1,latency=0,length=1,fail=0"));
    }
    ~MarketFixture() override {
        seconds(1.5f);  // shown ads run out before the next test
        engine::storage::close_settings();
        engine::storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void seconds(float s) { eng.run_frames(static_cast<int>(s * 60.0f + 0.5f)); }
    static GameObject* object(const std::string& name, bool active = true) {
        GameObject* go = GameObject::create(name);
        go->set_active(active);
        return go;
    }
    static int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
    static void set_balance(int v) { Save_Playerpref::Save_int(Enum_save_var::score, v); }
};

}  // namespace markettest
