#pragma once
// A hand-built menu scene: the splash over an inactive main menu (consent and settings panels,
// money and offer texts) and an inactive loading panel, on a fresh data folder, with a stand-in
// play scene "first" of one object. Building the menu again over the same folder is a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/services/analytics.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/storage/settings.h"
#include "engine/ui/widgets.h"
#include "game/frontend/change_scene_loading_bar.h"
#include "game/frontend/menu_manager.h"
#include "game/frontend/splash_screen_script.h"
#include "support/temp_data_folder.h"

namespace menutest {

using engine::GameObject;

struct MenuObjects {
    GameObject* splash = nullptr;
    GameObject* menu = nullptr;
    GameObject* gdpr = nullptr;
    GameObject* settings = nullptr;
    GameObject* loading = nullptr;
    engine::Text* money = nullptr;
    engine::Text* offer = nullptr;
    engine::Image* bar = nullptr;
    menu_manager* manager = nullptr;
    Change_Scene_Loading_bar* loader = nullptr;
};

class MenuTest : public ::testing::Test {
protected:
    static constexpr const char* kStandIn = "stand_in_city";

    void SetUp() override {
        data_ = std::make_unique<testsupport::TempDataFolder>("menu");
        ASSERT_TRUE(data_->ok());
        engine::log::set_echo(false);
        engine::log::clear();
        ASSERT_TRUE(engine::services::configure_ads("fill=1,latency=0.1,length=1,fail=0"));
        engine::services::analytics().set_collection_enabled(false);
        engine::time::set_time_scale(1);
        engine::scenes::register_scene("first", [](engine::Scene&) { GameObject::create(kStandIn); });
        engine::scenes::register_scene("menu_under_test", [this](engine::Scene&) { m = build(); });
    }
    void TearDown() override {
        // Nothing this test started reaches the next one: ad loads and shows run out (the ad
        // SDK outlives the engine), and the analytics checks end.
        seconds(1.5f);
        EXPECT_TRUE(settle_analytics());
        engine::time::set_time_scale(1);
        engine::storage::close_settings();
        data_.reset();
    }

    // Loads the menu as a scene of its own (a start of the app, or a return from play).
    void start_app() {
        ASSERT_TRUE(engine::scenes::load_now("menu_under_test"));
    }
    void seconds(float s) { eng->run_frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Past the splash, with the menu's start-up run.
    void to_menu() {
        seconds(3.05f);
        ASSERT_TRUE(m.menu->active_self());
    }
    // Waits (in real time) until every analytics dependency check this test started has ended
    // and been delivered.
    bool settle_analytics() {
        for (int i = 0; i < 400; ++i) {
            int started = 0, ended = 0;
            for (const auto& l : engine::log::lines()) {
                started += l.text == "[Analytics] checking dependencies";
                ended += l.text.rfind("[Analytics] dependencies", 0) == 0;
            }
            if (ended >= started) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            eng->run_frames(1);
        }
        return false;
    }
    bool in_stand_in_city() {
        bool found = false;
        engine::scenes::active().for_each_object([&](GameObject& o) { found |= o.name() == kStandIn; });
        return found;
    }

    MenuObjects build() {
        MenuObjects o;
        o.menu = GameObject::create("main_menu");
        o.gdpr = GameObject::create("gdpr_panel");
        o.gdpr->transform().set_parent(&o.menu->transform());
        o.settings = GameObject::create("settings_panel");
        o.settings->transform().set_parent(&o.menu->transform());
        o.settings->set_active(false);
        o.money = GameObject::create("money")->add_component<engine::Text>();
        o.offer = GameObject::create("offer")->add_component<engine::Text>();
        o.loading = GameObject::create("loading_panel");
        o.bar = GameObject::create("loadingProgbar")->add_component<engine::Image>();
        o.bar->set_fill_amount(0);
        o.loader = o.loading->add_component<Change_Scene_Loading_bar>();
        o.loader->loadingProgbar = o.bar;
        o.loading->set_active(false);
        o.manager = o.menu->add_component<menu_manager>();
        o.manager->text_mesh_money_score = o.money;
        o.manager->text_mesh_reward_money_decide_text = o.offer;
        o.manager->settings_panel = o.settings;
        o.manager->gdpr_panel = o.gdpr;
        o.manager->loading_panel = o.loading;
        o.menu->set_active(false);
        o.splash = GameObject::create("splash");
        o.splash->add_component<splash_screen_script>()->main_menu_things = o.menu;
        return o;
    }

    std::unique_ptr<testsupport::TempDataFolder> data_;
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
    MenuObjects m;
};

}  // namespace menutest
