// The real scene "Menu", headless, played through its buttons by scripted clicks: the splash,
// the consent panel, Play, the loading bar and the city; then back to the menu and Play again,
// with the answer and the money kept.
#include <gtest/gtest.h>

#include <fstream>

#include "content/menu_scene.h"
#include "engine/runtime/runtime.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/analytics.h"
#include "engine/services/local_ad_sdk.h"
#include "first_scene_fixture.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/change_scene_loading_bar.h"
#include "game/frontend/menu_manager.h"

using namespace content::testing;
using engine::GameObject;

namespace {

class MenuScene : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fresh_folder("menu");
        ASSERT_FALSE(folder.empty());
        engine::log::set_echo(false);
        engine::log::clear();
        Pause_functionality::pause = false;
        engine::storage::set_data_folder(folder);
        engine::random::seed(7);
        engine::services::analytics().set_collection_enabled(false);
        ASSERT_TRUE(engine::services::configure_ads("fill=1,latency=0.2,length=1,fail=0"));
        in = &eng.system<engine::Input>();
        engine::render::install(eng, nullptr);
        engine::audio::install(eng, true);
        content::register_scenes();
        nav_cache.lend_to(folder);
        ASSERT_TRUE(engine::scenes::load_now(content::kMenuScene));
    }
    void TearDown() override {
        nav_cache.keep_from(folder);
        engine::storage::set_data_folder("");
        engine::navigation::set_cache_folder("");
    }
    void seconds(float s) { eng.run_frames(static_cast<int>(s * 60.0f + 0.5f)); }
    static bool active(const char* name) {
        GameObject* o = GameObject::find(name);
        return o && o->active_in_hierarchy();
    }
    std::string scene() { return eng.active_scene().name(); }
    // Clicks the active button of that name at the next frame.
    void click(const char* name) {
        in->play({at(0, 0, 0, 0, {name}), at(0.05)});
        seconds(0.1f);
    }
    // Presses Play and follows the bar until the city takes over; returns the game seconds from the
    // press.
    float play_and_load() {
        const double t0 = engine::time::game_time();
        click("Play_btn");
        EXPECT_TRUE(active("loading_panel"));
        EXPECT_FALSE(active("main_menu"));
        auto* bar = GameObject::find("loadingProgbar")->get_component<engine::Image>();
        float highest = 0;
        while (scene() == content::kMenuScene && engine::time::game_time() - t0 < 10) {
            highest = std::max(highest, bar->fill_amount());
            eng.run_frames(1);
        }
        EXPECT_LT(highest, 0.9f);
        EXPECT_GT(highest, 0.8f);
        return static_cast<float>(engine::time::game_time() - t0);
    }

    SharedNavCache nav_cache;  // held for the whole test: the city bakes (or loads) in it
    std::string folder;
    engine::Engine eng;
    engine::Input* in = nullptr;
};

TEST_F(MenuScene, SplashMenuConsentPlayLoadingTheCityAndBackWithNothingLost) {
    EXPECT_EQ(scene(), "Menu");
    seconds(2.9f);
    EXPECT_TRUE(active("splash_screen"));
    EXPECT_FALSE(active("main_menu"));
    seconds(0.2f);
    EXPECT_FALSE(active("splash_screen"));
    ASSERT_TRUE(active("main_menu"));
    EXPECT_EQ(engine::time::quality_level(), 0);

    // The consent panel covers the menu: Play is not reachable under it.
    ASSERT_TRUE(active("gdpr_panel"));
    click("Play_btn");
    EXPECT_TRUE(active("main_menu"));
    EXPECT_FALSE(active("loading_panel"));
    click("gdpr_yes");
    EXPECT_FALSE(active("gdpr_panel"));
    EXPECT_EQ(Save_Playerpref::Get_Save_string("gdpr"), "gdpr");
    EXPECT_TRUE(engine::services::ads().consent().gdpr_consent);

    click("Settings_btn");
    EXPECT_TRUE(active("settings_panel"));
    click("verylow_quality");
    EXPECT_EQ(engine::time::quality_level(), 3);
    EXPECT_FALSE(active("settings_panel"));

    const float took = play_and_load();
    EXPECT_EQ(scene(), "first");
    EXPECT_GE(took, 2.0f);
    EXPECT_LT(took, 2.3f);
    seconds(1.0f);
    ASSERT_NE(GameObject::find_with_tag("Player"), nullptr);
    const int money = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    EXPECT_GT(money, 0);

    // Back to the menu (what the play scene's menu button does): the splash again, no consent
    // panel, the quality back at 0; Play again.
    engine::scenes::load(content::kMenuScene);
    seconds(0.1f);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_TRUE(active("splash_screen"));
    seconds(3.0f);
    ASSERT_TRUE(active("main_menu"));
    EXPECT_FALSE(active("gdpr_panel"));
    EXPECT_EQ(engine::time::quality_level(), 0);
    EXPECT_EQ(GameObject::find("text_mesh_money_score")->get_component<engine::Text>()->text,
              "$" + std::to_string(money));
    play_and_load();
    EXPECT_EQ(scene(), "first");
    seconds(0.5f);
    EXPECT_EQ(Save_Playerpref::Get_Save_string("gdpr"), "gdpr");
    // The play scene's money display adds its start-up bonus to what was kept.
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), money + Cash_Manager::kStartupBonus);
}

// Every button of the menu, shown or hidden, calls methods its target registers: a misspelt
// handler would only log a warning when pressed.
TEST_F(MenuScene, EveryButtonCallsARegisteredMethod) {
    int buttons = 0;
    eng.active_scene().for_each_object([&](GameObject& o) {
        auto* b = o.get_component<engine::Button>();
        if (!b) return;
        ++buttons;
        for (const engine::ButtonHandler& h : b->on_click) {
            GameObject* target = h.target.get();
            ASSERT_NE(target, nullptr) << o.name();
            bool found = false;
            for (const auto& c : target->components()) found |= c->type().find_method(h.method) != nullptr;
            EXPECT_TRUE(found) << o.name() << " calls " << h.method;
        }
    });
    // The menu's eight, the consent card's two, the settings card's five and the two cards'
    // backdrops: the walk saw every one.
    EXPECT_EQ(buttons, 17);
}

// The app with no options opens on the menu: a headless run of the real registrations.
TEST(MenuStart, ARunWithoutASceneOpensOnTheMenu) {
    const std::string folder = fresh_folder("menu-start");
    ASSERT_FALSE(folder.empty());
    engine::runtime::set_game_info(content::game_info());
    content::register_scenes();
    engine::runtime::Options o;
    o.headless = true;
    o.frames = 200;  // past the splash
    o.data_dir = folder + "/data";
    o.report_file = folder + "/report.json";
    ASSERT_EQ(engine::runtime::run(o), 0);
    std::ifstream f(o.report_file);
    const nlohmann::json j = nlohmann::json::parse(f);
    EXPECT_EQ(j["run"]["scene"], "Menu");
    EXPECT_EQ(j["state"]["scene"], "Menu");
}

}  // namespace
