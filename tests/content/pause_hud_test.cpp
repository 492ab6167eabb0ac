// The pause and settings panels over the real city: the scene keeps its own population limits
// until a preset is pressed, each preset's values, the pause freezing every mover while game
// time runs on, the panel's money texts and offers, and the money offers paying once.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/quality.h"
#include "engine/ui/rect_transform.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/ads/ads_controller.h"
#include "game/characters/enemy_subscribe.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/hud/ui_manager.h"
#include "game/missions/mission_generic_system.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

using namespace content::testing;
using engine::GameObject;
using engine::Vec3;

namespace {

struct PauseHud : FirstScene {
    PauseHud() {
        engine::time::set_quality_level(0);  // as the main menu leaves it
    }
    UI_Manager* ui() const {
        GameObject* go = GameObject::find("UI_Manager");
        return go ? go->get_component<UI_Manager>() : nullptr;
    }
    static bool shown(const char* name) {
        GameObject* go = GameObject::find(name);
        return go && go->active_in_hierarchy();
    }
    void click(const char* name) {
        in->play({at(0, 0, 0, 0, {name}), at(0.02)});
        frames(2);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    static int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
    static std::string text_of(const char* name) {
        GameObject* go = GameObject::find(name);
        auto* t = go ? go->get_component<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

TEST(PauseHudScene, SceneLimitsStayUntilAPresetIsPressedAndEachPresetSetsItsValues) {
    PauseHud s;
    ASSERT_TRUE(s.loaded);
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    ASSERT_NE(m, nullptr);
    // The scene's own limits, unlike every preset's.
    m->cars = 6;
    m->human = 4;
    m->radius_for_creating_ai_cars = 70;
    m->radius_for_creating_ai_humans = 50;
    s.seconds(2);
    EXPECT_EQ(engine::time::quality_level(), 0);
    EXPECT_EQ(AI_Manager::quality_level, 0);
    EXPECT_EQ(m->cars, 6);
    EXPECT_EQ(m->human, 4);
    EXPECT_EQ(m->radius_for_creating_ai_cars, 70);
    EXPECT_EQ(m->radius_for_creating_ai_humans, 50);

    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(s.ui()->player_cam.get(), cam);
    struct Row {
        const char* button;
        int level;
        float far_clip;
        int cars, human, car_radius, human_radius;
    };
    const Row rows[] = {
        {"Low_Quality", 2, 250, 5, 5, 60, 35},
        {"Great_Quality", 0, 500, 10, 10, 90, 80},
        {"VeryLow_Quality", 3, 250, 3, 3, 40, 25},
        {"Normal_Quality", 1, 250, 7, 7, 80, 60},
    };
    s.click("pause_btn");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        s.click("settings_btn");
        ASSERT_TRUE(s.shown("settings_panel"));
        s.click(r.button);
        EXPECT_FALSE(s.shown("settings_panel"));
        EXPECT_TRUE(s.shown("pausepanel")) << "the pause panel stays under it";
        EXPECT_EQ(AI_Manager::quality_level, r.level);
        EXPECT_EQ(engine::time::quality_level(), r.level);
        EXPECT_EQ(&engine::render::current_quality(), &engine::render::render_quality(r.level));
        EXPECT_FLOAT_EQ(cam->far_clip_plane, r.far_clip);
        EXPECT_EQ(m->cars, r.cars);
        EXPECT_EQ(m->human, r.human);
        EXPECT_EQ(m->radius_for_creating_ai_cars, r.car_radius);
        EXPECT_EQ(m->radius_for_creating_ai_humans, r.human_radius);
    }
    // The rest radii were copied once at start-up; the presets leave them.
    EXPECT_EQ(main_car_ai_script::radius_to_destroy_vehicle, 70);
    EXPECT_EQ(EnemySubscribe::radius_to_destroy_human, 50);
}

// Where each mover is: the hero, every active car and every active person.
std::map<const GameObject*, Vec3> movers() {
    std::map<const GameObject*, Vec3> out;
    engine::Engine::current().active_scene().for_each_object([&](const GameObject& go) {
        if (!go.active_in_hierarchy()) return;
        if (go.get_component<Player_Tps_Controller>() || go.get_component<main_car_ai_script>() ||
            go.get_component<EnemySubscribe>())
            out[&go] = go.transform().position();
    });
    return out;
}

TEST(PauseHudScene, PauseFreezesEveryMoverWhileGameTimeRunsOnAndResumeThawsThem) {
    PauseHud s;
    ASSERT_TRUE(s.loaded);
    // Walk ahead while the streets fill.
    s.in->play({at(0, 0, 0, 1), at(6, 0, 0, 1, {"pause_btn"}), at(6.02, 0, 0, 1)});
    s.seconds(6.1f);
    ASSERT_TRUE(Pause_functionality::pause);
    ASSERT_TRUE(s.shown("pausepanel"));
    s.frames(1);  // each mover freezes itself on its next late update
    const auto before = movers();
    int cars = 0, people = 0;
    for (const auto& [go, p] : before) {
        cars += go->get_component<main_car_ai_script>() != nullptr;
        people += go->get_component<EnemySubscribe>() != nullptr;
    }
    ASSERT_GT(cars, 0);
    ASSERT_GT(people, 0);
    const double t0 = engine::time::game_time();
    s.seconds(2);  // the stick still held forward
    EXPECT_NEAR(engine::time::game_time() - t0, 2.0, 0.02) << "game time runs on";
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
    for (const auto& [go, p] : movers()) {
        auto it = before.find(go);
        if (it == before.end()) continue;
        EXPECT_LT((p - it->second).magnitude(), 0.01f) << go->name();
    }

    s.in->play({at(0, 0, 0, 1, {"resume_pause"}), at(0.02, 0, 0, 1)});
    s.frames(2);
    EXPECT_FALSE(Pause_functionality::pause);
    EXPECT_FALSE(s.shown("pausepanel"));
    s.seconds(2);
    float hero_moved = 0, most_moved = 0;
    for (const auto& [go, p] : movers()) {
        auto it = before.find(go);
        if (it == before.end()) continue;
        const float d = (p - it->second).magnitude();
        if (go->get_component<Player_Tps_Controller>()) hero_moved = d;
        else most_moved = std::max(most_moved, d);
    }
    EXPECT_GT(hero_moved, 1.0f);
    EXPECT_GT(most_moved, 1.0f);
}

TEST(PauseHudScene, PanelMoneyAndOffers) {
    PauseHud s;
    ASSERT_TRUE(s.loaded);
    s.seconds(0.5f);
    UI_Manager* m = s.ui();
    ASSERT_NE(m, nullptr);
    const std::string gameplay = PauseHud::text_of("text_mesh_reward_money_decide_text_pause_gameplay");
    EXPECT_EQ(gameplay, "+" + std::to_string(m->random_int_value) + "$");
    Save_Playerpref::Save_int(Enum_save_var::score, 1200);
    m->pause_panel();
    EXPECT_EQ(PauseHud::text_of("total_score_pausepanel"), "$1200");
    s.frames(1);
    EXPECT_EQ(PauseHud::text_of("total_score_pausepanel"), "1200");
    const int first = m->random_int_value;
    EXPECT_GE(first, 500);
    EXPECT_LT(first, 2000);
    m->pause_panel();  // again, a frame later: another draw, and the label shows it
    EXPECT_NE(m->random_int_value, first);
    EXPECT_EQ(PauseHud::text_of("text_mesh_reward_money_decide_text_pause"),
              "+" + std::to_string(m->random_int_value) + "$");
    EXPECT_EQ(PauseHud::text_of("text_mesh_reward_money_decide_text_pause_gameplay"), gameplay)
        << "the in-play label is written once";
    s.click("resume_pause");
    EXPECT_EQ(m->total_score_pausepanel->text, "1200") << "rewritten by the frame after";
    EXPECT_EQ(PauseHud::text_of("total_score_gameplay"), "$1200") << "the hero's counter refreshed";

    // The panel's menu button: the Menu scene a second later, unpaused.
    s.click("pause_btn");
    s.seconds(1.2f);  // past the interstitial
    s.click("pause_menu_btn");
    EXPECT_EQ(s.eng.active_scene().name(), "first");
    s.seconds(1.2f);
    EXPECT_EQ(s.eng.active_scene().name(), "Menu");
    EXPECT_FALSE(Pause_functionality::pause);
}

// The minimap's dots: every pooled officer has one, shown while he is out, at his place on the
// map; a far destination sits on the map's ring in its direction.
TEST(PauseHudScene, MinimapDotsFollowOfficersAndAFarDestinationClingsToTheRing) {
    PauseHud s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->all_ai_police_characters_spawned.empty());
    std::vector<GameObject*> dots;
    s.eng.active_scene().for_each_object([&](GameObject& go) {
        if (go.name() == "minimap_officer") dots.push_back(&go);
    });
    ASSERT_EQ(dots.size(), m->all_ai_police_characters_spawned.size());
    for (GameObject* d : dots) EXPECT_FALSE(d->active_self()) << "resting officers are not shown";

    const Vec3 centre = s.hero()->transform().position();
    auto px = [](const char* name) {
        GameObject* go = GameObject::find(name);
        return go ? go->get_component<engine::RectTransform>()->anchored_position : engine::Vec2{1e9f, 1e9f};
    };
    GameObject* officer = m->all_ai_police_characters_spawned.front().get();
    officer->get_component<EnemySubscribe>()->mission_enemy = true;  // stays out, stands still
    officer->transform().set_position(centre + Vec3{40, 0, 0});
    officer->set_active(true);
    // A destination 500 m north-west.
    GameObject* far = GameObject::create("far_point");
    far->transform().set_position(centre + Vec3{-300, 0, 400});
    GameObject::find("Mission_Generic_System")->get_component<Mission_Generic_System>()->destiny_point_selected = far;
    s.frames(3);
    const engine::Vec2 o = px("minimap_officer");
    EXPECT_NEAR(o.x, 40.0f * 95 / 120, 2.0f);
    EXPECT_NEAR(o.y, 0.0f, 2.0f);
    const engine::Vec2 d = px("minimap_destination");
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 95.0f, 1.5f) << "on the ring";
    EXPECT_NEAR(d.x / d.y, -0.75f, 0.02f) << "towards the destination";
    EXPECT_NEAR(px("minimap_hero").x, 0.0f, 0.5f);
}

// A scripted run of the ads: two offers of the pause panel watched to their end each pay their
// own amount once; a revival ad watched afterwards pays nothing; an offer closed early pays
// nothing, nor does the stamina refill watched after it.
TEST(PauseHudScene, MoneyOffersPayTheirOwnAmountOnceAndNothingElsePaysMoney) {
    ASSERT_TRUE(engine::services::configure_ads("fill=1,latency=0.2,length=1,fail=0"));
    PauseHud s;
    ASSERT_TRUE(s.loaded);
    auto& sdk = engine::services::ads();
    // A rewarded ad loaded and no full-screen ad on screen (the player cannot press under one).
    auto ready = [&] {
        for (int i = 0; i < 300 && (!sdk.is_rewarded_ready() || engine::services::local_ads().current_overlay()); ++i)
            s.frames(1);
        return sdk.is_rewarded_ready();
    };
    const AdsController::Tally& tally = AdsController::Instance().tally;
    s.seconds(1);
    UI_Manager* m = s.ui();
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    const int earned0 = tally.rewarded_earned;

    int expected = 1000;
    std::vector<int> offers;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ready()) << "a new rewarded ad is loaded after the last one closed";
        s.click("pause_btn");
        ASSERT_TRUE(ready()) << "the pause's interstitial covers the panel until it ends";
        offers.push_back(m->random_int_value);
        s.click("show_rewarded_to_collect_money");
        EXPECT_EQ(Save_Playerpref::Get_Save_int("Reward"), offers.back());
        s.seconds(1.5f);  // watched to its end
        expected += offers.back();
        EXPECT_EQ(PauseHud::balance(), expected);
        EXPECT_EQ(Save_Playerpref::Get_Save_int("Reward"), 0) << "spent as it is paid";
        EXPECT_TRUE(m->is_invoking("test")) << "the panel's money is rewritten 5 s after the show";
        s.seconds(4);
        EXPECT_FALSE(m->is_invoking("test"));
        s.click("resume_pause");
    }
    EXPECT_NE(offers[0], offers[1]);
    EXPECT_EQ(tally.rewarded_earned, earned0 + 2);

    // Defeated: the revival ad, watched to its end, revives and pays nothing.
    s.controller()->player_health_functionality(1000);
    ASSERT_TRUE(s.controller()->health.defeated());
    ASSERT_TRUE(ready());
    s.click("Retrieve_With_Rewarded_video");
    s.seconds(3);
    EXPECT_EQ(tally.rewarded_earned, earned0 + 3);
    EXPECT_FALSE(s.controller()->health.defeated());
    EXPECT_EQ(PauseHud::balance(), expected);

    // An offer closed early: nothing now, and the stamina refill watched next pays nothing of it.
    ASSERT_TRUE(ready());
    s.click("pause_btn");
    ASSERT_TRUE(ready());
    s.click("show_rewarded_to_collect_money");
    const int left_stored = Save_Playerpref::Get_Save_int("Reward");
    EXPECT_GT(left_stored, 0);
    s.seconds(0.3f);
    engine::services::local_ads().close_current_ad();
    s.seconds(1.5f);
    EXPECT_EQ(PauseHud::balance(), expected);
    EXPECT_EQ(tally.rewarded_earned, earned0 + 3);
    s.click("resume_pause");
    ASSERT_TRUE(ready());
    s.controller()->call("continue_watch_reward_fillup_stamina");
    EXPECT_EQ(Save_Playerpref::Get_Save_int("Reward"), 0);
    s.seconds(1.5f);
    EXPECT_EQ(tally.rewarded_earned, earned0 + 4) << "watched to its end";
    EXPECT_EQ(PauseHud::balance(), expected);
}

}  // namespace
