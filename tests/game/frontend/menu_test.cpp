// The menu scene's splash, main menu and loader: three seconds of splash, consent asked once
// and reaching the ad SDK and the analytics only once given, the quality level back at 0 on
// every menu start, the outside pages, the money offer, and the bar held back until the play
// scene may appear.
#include <string>

#include "engine/services/ad_sdk.h"
#include "engine/services/platform.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "menu_fixture.h"

namespace menutest {
namespace {

using namespace engine::services;
using P = Save_Playerpref;

bool logged(const std::string& text) {
    for (const auto& l : engine::log::lines())
        if (l.text == text) return true;
    return false;
}

TEST_F(MenuTest, TheSplashShowsForThreeSecondsThenTheMenu) {
    start_app();
    seconds(2.95f);
    EXPECT_TRUE(m.splash->active_self());
    EXPECT_FALSE(m.menu->active_self());
    EXPECT_TRUE(keep_screen_awake());
    seconds(0.1f);
    EXPECT_FALSE(m.splash->active_self());
    EXPECT_TRUE(m.menu->active_self());
    // Only now does the menu start the ad SDK.
    EXPECT_TRUE(ads().initialized());
}

TEST_F(MenuTest, ConsentIsAskedOnceAndReachesTheAdSdkAndTheAnalyticsWhenGiven) {
    start_app();
    to_menu();
    ASSERT_TRUE(settle_analytics());
    // Unanswered: the panel covers the menu, and nothing is collected or passed on as consent.
    EXPECT_TRUE(m.gdpr->active_self());
    EXPECT_FALSE(analytics().collection_enabled());
    EXPECT_FALSE(ads().consent().gdpr_consent);

    m.manager->gdpr_yes();
    EXPECT_FALSE(m.gdpr->active_self());
    EXPECT_EQ(P::Get_Save_string("gdpr"), "gdpr");
    EXPECT_TRUE(ads().consent().gdpr_consent);
    EXPECT_TRUE(analytics().collection_enabled());

    // A restart: the stored answer hides the panel at once and switches collection on once
    // the check ends.
    engine::storage::close_settings();
    analytics().set_collection_enabled(false);
    start_app();
    to_menu();
    EXPECT_FALSE(m.gdpr->active_self());
    EXPECT_TRUE(ads().consent().gdpr_consent);
    ASSERT_TRUE(settle_analytics());
    EXPECT_TRUE(analytics().collection_enabled());
}

TEST_F(MenuTest, ConsentGivenWhileTheCheckStillRunsSwitchesCollectionOnWhenItEnds) {
    start_app();
    to_menu();
    m.manager->gdpr_yes();  // the check takes a fifth of a real second; these frames take none
    EXPECT_FALSE(analytics().collection_enabled());
    ASSERT_TRUE(settle_analytics());
    EXPECT_TRUE(analytics().collection_enabled());
}

TEST_F(MenuTest, EachQualityButtonSetsItsLevelAndClosesTheSettingsAndTheMenuStartsAtZero) {
    engine::time::set_quality_level(3);
    start_app();
    to_menu();
    EXPECT_EQ(engine::time::quality_level(), 0);

    // By the names the buttons call.
    struct Case {
        const char* button;
        int level;
    };
    const Case cases[] = {{"verylow_quality_seeting", 3},
                          {"normal_quality_seeting", 1},
                          {"low_quality_seeting", 2},
                          {"great_quality_seeting", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(m.manager->call("Settings_btn"));
        ASSERT_TRUE(m.settings->active_self());
        ASSERT_TRUE(m.manager->call(c.button));
        EXPECT_EQ(engine::time::quality_level(), c.level);
        EXPECT_FALSE(m.settings->active_self());
    }

    // Chosen in the menu, kept only until the menu starts again.
    m.manager->low_quality_seeting();
    start_app();
    to_menu();
    EXPECT_EQ(engine::time::quality_level(), 0);
}

TEST_F(MenuTest, OutsidePagesOpenTheirBuildAddressesAndExitQuits) {
    start_app();
    to_menu();
    struct Case {
        const char* button;
        std::string url;
    };
    const Case cases[] = {{"MoreApps", links::maker_page()},
                          {"RateUs", links::store_page()},
                          {"privacy_policy_btn", links::privacy_policy()},
                          {"youtube_sharing_btn", links::video_channel()}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.url.empty());
        const std::size_t before = opened_urls().size();
        ASSERT_TRUE(m.manager->call(c.button));
        ASSERT_EQ(opened_urls().size(), before + 1);
        EXPECT_EQ(opened_urls().back(), c.url);
        EXPECT_TRUE(logged("[Platform] open " + c.url + " (no window: not opened)")) << c.url;
    }
    EXPECT_FALSE(eng->quit_requested());
    m.manager->Exit_Game();
    EXPECT_TRUE(eng->quit_requested());
}

TEST_F(MenuTest, TheMoneyOfferStoresItsAmountOnlyWhenARewardedAdIsShownAndTheTextFollowsTheBalance) {
    P::Save_int(Enum_save_var::score, 1200);
    P::Save_int("Reward", 77);
    ASSERT_TRUE(configure_ads("fill=0,latency=0.1,length=0.2"));
    start_app();
    to_menu();
    // A rewarded ad left loaded by an earlier start is used up first (closed early: no reward).
    for (int i = 0; i < 5 && ads().is_rewarded_ready(); ++i) {
        seconds(0.3f);  // past a welcome ad
        ads().show_rewarded();
        seconds(0.05f);
        local_ads().close_current_ad();
        seconds(0.1f);
    }
    ASSERT_FALSE(ads().is_rewarded_ready());
    const int offer = m.manager->random_int_value;
    EXPECT_GE(offer, 500);
    EXPECT_LT(offer, 2000);
    EXPECT_EQ(m.offer->text, "+" + std::to_string(offer) + "$");
    EXPECT_EQ(m.money->text, "$1200");

    // No ad ready: nothing at all.
    m.manager->show_rewarded_to_collect_money();
    seconds(0.1f);
    EXPECT_EQ(P::Get_Save_int("Reward"), 77);

    ASSERT_TRUE(configure_ads("fill=1,latency=0.1,length=1,fail=0"));
    ads().load_rewarded();
    seconds(0.3f);
    ASSERT_TRUE(ads().is_rewarded_ready());
    m.manager->show_rewarded_to_collect_money();
    seconds(0.05f);
    EXPECT_EQ(P::Get_Save_int("Reward"), offer);
    seconds(2.0f);  // watched to its end: credited by the ad controller
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 1200 + offer);
    EXPECT_EQ(m.money->text, "$" + std::to_string(1200 + offer));
}

// Play with no interstitial to show still loads. The bar follows 0.5 x timer x 0.9 and the
// play scene appears at 0.9, two seconds of game time after the first step, four at half
// speed; until then the loader holds at 0.9 and the menu stays.
TEST_F(MenuTest, PlayLoadsTheCityBehindTheBarWhichReachesNineTenthsAfterTwoGameSeconds) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(configure_ads("fill=0"));
        start_app();
        to_menu();
        engine::time::set_time_scale(scale);
        m.manager->Play_btn();
        EXPECT_FALSE(m.menu->active_self());
        EXPECT_TRUE(m.loading->active_self());
        eng->run_frames(1);
        ASSERT_NE(m.loader->sceneAO, nullptr);
        EXPECT_FLOAT_EQ(m.bar->fill_amount(), 0.02f);  // the loader had not begun yet
        const float real_seconds = 2.0f / scale;
        const int frames = static_cast<int>(real_seconds * 60.0f);
        float highest = 0;
        for (int i = 0; i < frames - 3; ++i) {
            eng->run_frames(1);
            highest = std::max(highest, m.bar->fill_amount());
        }
        EXPECT_FALSE(in_stand_in_city());
        EXPECT_FLOAT_EQ(m.loader->sceneAO->progress, 0.9f);
        EXPECT_FALSE(m.loader->sceneAO->allow_scene_activation);
        EXPECT_LT(highest, 0.9f);
        EXPECT_GT(highest, 0.85f);
        eng->run_frames(6);
        EXPECT_TRUE(in_stand_in_city());
        engine::time::set_time_scale(1);
    }
}

// A loader that still reports nothing: the bar creeps on by 0.02 a frame and releases the
// scene when it gets to 0.9 that way.
TEST_F(MenuTest, WhileTheLoadReportsNothingTheBarGrowsByTwoHundredthsAFrameAndReleasesAtNineTenths) {
    start_app();
    to_menu();
    m.manager->Play_btn();
    eng->run_frames(1);
    auto stalled = std::make_shared<engine::AsyncOperation>();
    stalled->allow_scene_activation = false;
    m.loader->sceneAO = stalled;
    int frames = 1;
    while (!stalled->allow_scene_activation && frames < 100) {
        const float before = m.bar->fill_amount();
        eng->run_frames(1);
        ++frames;
        if (!stalled->allow_scene_activation) {
            ASSERT_NEAR(m.bar->fill_amount() - before, 0.02f, 1e-5f);
        }
    }
    EXPECT_NEAR(frames, 45, 1);
    EXPECT_FLOAT_EQ(m.bar->fill_amount(), 1.0f);
}

}  // namespace
}  // namespace menutest
