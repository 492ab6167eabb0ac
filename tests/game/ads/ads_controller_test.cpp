// The ad controller over the local SDK: the consent it gives is the player's stored answer,
// and an earned reward is credited once however often the controller is initialised.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/local_ad_sdk.h"
#include "foundation_fixture.h"
#include "game/ads/ads_controller.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

namespace {

using namespace engine::services;

class AdsControllerTest : public foundationtest::FreshInstall {
protected:
    void SetUp() override {
        FreshInstall::SetUp();
        ASSERT_TRUE(configure_ads("fill=1,latency=0.1,length=1,fail=0"));
        AdsController::Instance().tally = {};  // the controller outlives every test
    }
    void run(float seconds) { eng.run_frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    engine::Engine eng;
};

TEST_F(AdsControllerTest, ConsentIsThePlayersStoredAnswer) {
    struct Case {
        const char* stored;  // nullptr: never answered
        bool granted;
    };
    const Case cases[] = {{nullptr, false}, {"gdpr", true}, {"", false}, {"no", false}, {"GDPR", false}};
    for (const Case& c : cases) {
        if (c.stored)
            Save_Playerpref::Save_string("gdpr", c.stored);
        else
            Save_Playerpref::delete_playerpref("gdpr");
        AdsController::Instance().InitializeAds();
        EXPECT_EQ(ads().consent().gdpr_consent, c.granted) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(AdsControllerTest, AnEarnedRewardIsCreditedOnceAfterRepeatedInitialisation) {
    Save_Playerpref::Save_int("Reward", 500);
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    // The main menu initialises, then the play scene again.
    AdsController::Instance().InitializeAds();
    AdsController::Instance().InitializeAds();
    ads().load_rewarded();
    run(0.5f);
    ASSERT_TRUE(ads().is_rewarded_ready());
    ads().show_rewarded();
    run(2.0f);
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 1500);
    EXPECT_EQ(AdsController::Instance().Money, 500);
    EXPECT_EQ(AdsController::Instance().gettin_score, 1500);

    // Closed early: nothing more.
    ads().load_rewarded();
    run(0.5f);
    ads().show_rewarded();
    run(0.3f);
    local_ads().close_current_ad();
    run(2.0f);
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 1500);
}

// An offer's amount is paid once: a later rewarded ad watched to its end (a revival, a stamina
// refill) credits nothing, and the next offer pays its own amount.
TEST_F(AdsControllerTest, AnOffersAmountIsPaidOnlyOnce) {
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    AdsController::Instance().InitializeAds();
    run(0.5f);
    auto watch = [&] {
        ASSERT_TRUE(ads().is_rewarded_ready());
        ads().show_rewarded();
        run(2.0f);
    };
    Save_Playerpref::Save_int("Reward", 750);
    watch();
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 1750);
    EXPECT_EQ(Save_Playerpref::Get_Save_int("Reward"), 0);
    watch();  // a revival ad: no amount stored
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 1750);
    Save_Playerpref::Save_int("Reward", 600);
    watch();
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 2350);
    EXPECT_EQ(AdsController::Instance().tally.rewarded_earned, 3);
}

TEST_F(AdsControllerTest, AUsedUpOrFailedFullScreenAdIsReplaced) {
    AdsController::Instance().InitializeAds();
    run(0.5f);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ads().is_interstitial_ready()) << round;
        ASSERT_TRUE(ads().is_rewarded_ready()) << round;
        ads().show_interstitial();
        run(1.5f);  // runs its length and closes; the next one loads
        ads().show_rewarded();
        run(0.3f);
        local_ads().close_current_ad();  // closed early: replaced all the same
        run(0.5f);
    }
    EXPECT_EQ(AdsController::Instance().tally.interstitials_shown, 3);
    EXPECT_EQ(AdsController::Instance().tally.rewarded_shown, 3);
    EXPECT_EQ(AdsController::Instance().tally.rewarded_earned, 0);
}

// A balance at the top of the range stays there.
TEST_F(AdsControllerTest, ACreditSaturatesAtTheLargestBalance) {
    Save_Playerpref::Save_int(Enum_save_var::score, 2147483000);
    Save_Playerpref::Save_int("Reward", 1999);
    AdsController::Instance().InitializeAds();
    run(0.5f);
    ads().show_rewarded();
    run(2.0f);
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 2147483647);
}

}  // namespace
