// The periodic interstitial: every 250 seconds of game time an interstitial, then the wanted
// level at one star whatever it was.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/local_ad_sdk.h"
#include "foundation_fixture.h"
#include "game/ads/ads_ai.h"
#include "game/ads/ads_controller.h"
#include "game/traffic/ai_manager.h"
#include "support/shared_state.h"

namespace {

using namespace engine::services;

// Puts an AI_Manager and an Ads_ai in one engine, so a test only advances frames and reads the
// static wanted-level fields and the controller's tally.
class AdsAiTest : public foundationtest::FreshInstall {
protected:
    void SetUp() override {
        FreshInstall::SetUp();
        testsupport::reset_shared_state();
        ASSERT_TRUE(configure_ads("fill=1,latency=0.1,length=1,fail=0"));
        // The controller is a singleton, so counts from an earlier test would otherwise carry
        // over.
        AdsController::Instance().tally = {};
        AdsController::Instance().InitializeAds();
        manager = engine::GameObject::create("manager")->add_component<AI_Manager>();
        engine::GameObject::create("ads")->add_component<Ads_ai>();
    }
    void TearDown() override {
        // The wanted level lives in statics that outlive the engine, so they are reset here as
        // well as in SetUp.
        testsupport::reset_shared_state();
        FreshInstall::TearDown();
    }
    // Adding a half rounds to the nearest frame instead of truncating: 0.2 s gives 12 frames.
    void run(float seconds) { eng.run_frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    engine::Engine eng;
    AI_Manager* manager = nullptr;
};

TEST_F(AdsAiTest, EveryTwoHundredFiftySecondsAnInterstitialThenOneStarEvenFromFour) {
    run(240);
    manager->star_change_fourth();
    // A marker value, so that a reset of the counter would show.
    AI_Manager::counter_increment_star = 10;
    // Stops at 249.9 s, just short of the interval; the next run crosses it to 250.1 s.
    run(9.9f);
    EXPECT_EQ(AI_Manager::police_star, five_star_police::fourth_star);
    EXPECT_EQ(AdsController::Instance().tally.interstitials_shown, 0);
    run(0.2f);
    EXPECT_EQ(AI_Manager::police_star, five_star_police::first_star) << "four stars lowered to one";
    // The tolerance covers the roughly 0.1 s that may already have counted down.
    EXPECT_NEAR(AI_Manager::timer_decrement_police_stars, 15, 0.15f);
    EXPECT_EQ(AI_Manager::counter_increment_star, 10) << "the counter is left as it was";
    run(1);
    EXPECT_EQ(AdsController::Instance().tally.interstitials_shown, 1);
    run(250);
    EXPECT_EQ(AdsController::Instance().tally.interstitials_shown, 2) << "and again 250 s later";
}

}  // namespace
