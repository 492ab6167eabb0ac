// The health concern alone: a visit starts with no revival in progress, the stored maximum or
// the truncated scene value, and money displays that follow the stored balance.
#include "game/player/hero_health.h"
#include "concern_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/player_shared.h"

using namespace herotest;

using HealthConcernTest = ConcernTest;

// A stored maximum of 0 counts as none, so the scene's 99.9 is used and cut down to 99, not
// rounded to 100. A stored 140 wins over the scene value.
TEST_F(HealthConcernTest, AVisitStartsWithoutARevivalAndWithTheMaximumShown) {
    struct Row {
        int stored;
        float scene_value;
        int maximum;
        const char* shown;
    };
    for (Row r : {Row{0, 99.9f, 99, "99%"}, Row{140, 99.9f, 140, "140%"}}) {
        SCOPED_TRACE(r.shown);
        Save_Playerpref::Save_int("health", r.stored);
        // Raised as a visit that ended in the middle of a revival would leave it. The flag is
        // shared and not part of Hero_Health, so a new Hero_Health alone wouldn't lower it.
        player_shared.retrieve_now = true;
        Hero_Health h;
        h.player_health = r.scene_value;
        auto* label = make<engine::Text>("total_health_text_show");
        h.total_health_text_show = label;
        h.start_visit({1, 2, 3});
        EXPECT_FALSE(player_shared.retrieve_now);
        EXPECT_EQ(h.default_saved_health, r.maximum);
        EXPECT_EQ(label->text, r.shown);
        EXPECT_EQ(h.player_default_home_pos, (engine::Vec3{1, 2, 3}));
    }
}

TEST_F(HealthConcernTest, MoneyDisplaysShowTheStoredBalance) {
    Hero_Health h;
    auto* market = make<engine::Text>("market");
    auto* play = make<engine::Text>("play");
    h.total_score_market = market;
    h.total_score_gameplay = play;
    // The balance goes to storage and not into getting_score, so the field and both labels can
    // only have taken 1234 from there.
    Save_Playerpref::Save_int(Enum_save_var::score, 1234);
    h.show_score_or_money();
    EXPECT_EQ(h.getting_score, 1234);
    EXPECT_EQ(market->text, "$1234");
    EXPECT_EQ(play->text, "$1234");
}

// ---- defeat, revival, menu and money pickups over the hero's small scene

#include "engine/core/time.h"
#include "engine/services/ad_sdk.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/frontend/pause_functionality.h"
#include "hero_fixture.h"

namespace {

using herotest::HeroTest;

// Drives defeat and revival through the real controller. start() builds a scene with a given
// balance, and the tests then hit the hero through player_health_functionality and press the
// panel's buttons through call() with the method's name.
class DefeatTest : public HeroTest {
  protected:
    // A hero with the defeat panel, its money button and two money notices.
    void start(int balance) {
        if (eng_) {  // a second start within one test: a fresh process as far as the hero knows
            // The old engine goes before a new one is made. notices_ holds plain pointers to
            // objects of the old scene and is appended to below, so without the clear notices_[0]
            // would still be an old notice.
            eng_.reset();
            notices_.clear();
            reset_shared_state();
        }
        // Saved before the scene is built, so the start-up frames already find this balance.
        Save_Playerpref::Save_int(Enum_save_var::score, balance);
        // The objects are created inside the callback because start_scene makes the engine first,
        // and the controller has to hold them before the start-up frame runs.
        start_scene([&](Player_Tps_Controller& c) {
            panel_ = GameObject::create("lose_panel");
            panel_->set_active(false);
            c.health.lose_panel = panel_;
            button_ = GameObject::create("retrieve_money_btn")->add_component<engine::Button>();
            c.health.retrieve_money_btn = button_;
            bar_ = GameObject::create("player_health_bar")->add_component<engine::Image>();
            c.health.player_health_bar = bar_;
            for (int i = 0; i < 2; ++i) {
                GameObject* n = GameObject::create("notice");
                n->add_component<engine::Text>();
                n->set_active(false);
                notices_.push_back(n);
                c.health.money_informer_text.emplace_back(n);
            }
        });
        c_ = s_.controller;
        // Set after start-up, which works out its own maximum, so the tests can count from 100.
        c_->health.default_saved_health = 100;
        c_->health.player_health = 100;
    }
    bool ragdolled() { return c_->ragdoll_script_functionality->ragdolled; }
    int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }

    Player_Tps_Controller* c_ = nullptr;
    GameObject* panel_ = nullptr;
    engine::Button* button_ = nullptr;
    engine::Image* bar_ = nullptr;
    std::vector<GameObject*> notices_;
};

// 100 - 40 leaves 60 and a bar at 0.6; the next 60 brings him to exactly 0, which already counts
// as defeat. The rows sit on either side of the revival price of 1000: with 999 the money button
// can't be pressed.
TEST_F(DefeatTest, AHitForExactlyTheHealthLeftDefeats) {
    struct Row {
        int balance;
        bool money_button;
    };
    for (Row r : {Row{999, false}, Row{1000, true}}) {
        SCOPED_TRACE(r.balance);
        start(r.balance);
        EXPECT_FLOAT_EQ(c_->player_health_functionality(40), 60.0f);
        EXPECT_FLOAT_EQ(bar_->fill_amount(), 0.6f);
        EXPECT_FALSE(panel_->active_self());
        EXPECT_FLOAT_EQ(c_->player_health_functionality(60), 0.0f);
        EXPECT_TRUE(panel_->active_self());
        EXPECT_TRUE(ragdolled());
        EXPECT_EQ(button_->interactable, r.money_button);
        EXPECT_FLOAT_EQ(bar_->fill_amount(), 0.0f);
    }
}

// Officers go on shooting a fallen hero: each hit defeats him again, but his health stays at 0.
TEST_F(DefeatTest, HitsOnAFallenHeroKeepHisHealthAtZero) {
    start(1000);
    // 130 against 100 health gives 0 and not -30. The panel is then hidden by hand, so finding it
    // shown again proves that the later hits went through the defeat once more.
    EXPECT_FLOAT_EQ(c_->player_health_functionality(130), 0.0f);
    panel_->set_active(false);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c_->player_health_functionality(8), 0.0f);
    EXPECT_FLOAT_EQ(c_->health.player_health, 0.0f);
    EXPECT_TRUE(panel_->active_self()) << "a further hit shows the panel again";
    EXPECT_FLOAT_EQ(bar_->fill_amount(), 0.0f);
    EXPECT_FLOAT_EQ(c_->player_health_functionality(0), 0.0f) << "still defeated";
    c_->call("Retrieve_with_money");
    EXPECT_FLOAT_EQ(c_->health.player_health, 100.0f);
}

TEST_F(DefeatTest, RevivalForMoneyChargesOnceAndStandsAtHomeWithFullHealth) {
    start(1000);
    const Vec3 home = c_->health.player_default_home_pos;
    // Moved 30 m away, so that standing near home at the end can only come from the revival.
    s_.hero->transform().set_position(home + Vec3{30, 0, 0});
    c_->health.player_health = 35;
    c_->player_health_functionality(50);
    ASSERT_TRUE(c_->health.defeated());

    EXPECT_TRUE(c_->call("Retrieve_with_money"));
    EXPECT_EQ(balance(), 0) << "exactly 1000 leaves 0";
    EXPECT_FLOAT_EQ(c_->health.player_health, 100.0f) << "the maximum, not the health before";
    EXPECT_TRUE(Player_Tps_Controller::retrieve_now);
    // With 5000 in the account the hero could pay again, so only the revival in progress holds
    // back the two calls below. A second charge would leave 4000.
    Save_Playerpref::Save_int(Enum_save_var::score, 5000);
    c_->call("Retrieve_with_money");  // a second tap during the revival
    c_->call("Retrieve_With_Rewarded_video");
    EXPECT_EQ(balance(), 5000);

    frames(60);  // one second: still reviving, the panel up
    EXPECT_TRUE(panel_->active_self());
    // At 60 frames a second this makes 130 frames, a little over two seconds. The revival is still
    // running after the first 60 and has to be over by now.
    frames(70);
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
    EXPECT_FALSE(panel_->active_self());
    EXPECT_LT((s_.hero->transform().position() - home).magnitude(), 0.5f);
    EXPECT_FLOAT_EQ(c_->health.player_health, 100.0f);
    EXPECT_EQ(c_->free_look_cam_script->Target(), s_.hero);
    EXPECT_FALSE(ragdolled()) << "the body got up";
}

TEST_F(DefeatTest, RevivalForMoneyBelowThePriceDoesNothing) {
    start(999);
    c_->player_health_functionality(100);
    c_->call("Retrieve_with_money");
    EXPECT_EQ(balance(), 999);
    EXPECT_TRUE(c_->health.defeated());
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
    EXPECT_TRUE(panel_->active_self());
    // Alive, the button does nothing either.
    start(5000);
    // He has the money this time, so only the fact that he isn't defeated keeps the call from
    // charging him.
    c_->call("Retrieve_with_money");
    EXPECT_EQ(balance(), 5000);
}

// The second defeat comes 30 frames into the revival. When the revival's time is up it must lower
// retrieve_now, or the button would stay dead as it does during a revival, but it must not hide
// the panel of a hero who is down again. The second payment then works: 3000, 2000, 1000.
TEST_F(DefeatTest, DefeatedAgainDuringTheRevivalKeepsThePanelAndAWayBack) {
    start(3000);
    c_->player_health_functionality(100);
    c_->call("Retrieve_with_money");
    frames(30);
    c_->player_health_functionality(100);  // officers still shooting
    frames(120);
    EXPECT_TRUE(panel_->active_self());
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
    c_->call("Retrieve_with_money");
    EXPECT_EQ(balance(), 1000);
    EXPECT_FLOAT_EQ(c_->health.player_health, 100.0f);
}

TEST_F(DefeatTest, RewardedRevivalWaitsForAReadyAdAndRevivesOnce) {
    start(0);
    c_->player_health_functionality(100);
    auto& sdk = engine::services::ads();
    // The ad service may already have an ad ready when the test starts, so the refusal is only
    // checked when it has none.
    if (!sdk.is_rewarded_ready()) {
        c_->call("Retrieve_With_Rewarded_video");
        frames(2);
        EXPECT_TRUE(c_->health.defeated()) << "no ad ready: the panel stays";
    }
    sdk.load_rewarded();
    // Loading takes time that passes with the frames, so the test waits up to 240 of them, four
    // seconds, and stops at the assertion if no ad arrives.
    for (int i = 0; i < 240 && !sdk.is_rewarded_ready(); ++i) frames(1);
    ASSERT_TRUE(sdk.is_rewarded_ready());
    c_->call("Retrieve_With_Rewarded_video");
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now) << "the revival comes on the next frame";
    c_->call("test_reward");  // as if a second delayed call were pending: only one revives
    EXPECT_TRUE(Player_Tps_Controller::retrieve_now);
    EXPECT_EQ(c_->free_look_cam_script->Target(), nullptr) << "the camera lets go while reviving";
    // The delayed call from the button comes due in this frame and finds the revival already
    // started by the direct call.
    frames(1);
    EXPECT_FLOAT_EQ(c_->health.player_health, 100.0f);
    frames(130);
    EXPECT_FALSE(panel_->active_self());
    EXPECT_EQ(c_->free_look_cam_script->Target(), s_.hero);
}

TEST_F(DefeatTest, TheMenuDuringTheRevivalLeavesNoFlagSetAtTheNextStart) {
    start(2000);
    c_->player_health_functionality(100);
    c_->call("Retrieve_with_money");
    // Set by hand, as if the menu button had been pressed from the pause screen.
    Pause_functionality::pause = true;
    c_->call("menu");
    frames(61);  // wait_menu after a second: the play scene again, there is no menu scene
    EXPECT_FALSE(Pause_functionality::pause);
    // The next visit of the play scene, in the same process.
    eng_.reset();
    notices_.clear();
    // Unlike start(), this path doesn't call reset_shared_state, so a flag left raised by the last
    // visit would still be up here. Adding a reset would make the two checks below pass without
    // proving anything.
    start_scene();
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
    EXPECT_FALSE(Pause_functionality::pause);
}

TEST_F(DefeatTest, AMoneyPickupPaysOnceAndTwoPickupsShowTwoNotices) {
    start(100);
    // The amount is kept in the hero's health concern and not on the money object, so each pickup
    // has to be made just before the entry it belongs to.
    auto pickup = [&](int worth) {
        GameObject* m = GameObject::create("money");
        m->set_tag(tags::Money);
        auto* box = m->add_component<engine::BoxCollider>();
        box->set_trigger(true);
        c_->health.how_much_person_can_pay = worth;
        return box;
    };
    engine::BoxCollider* first = pickup(50);
    c_->on_trigger_enter(*first);
    c_->on_trigger_enter(*first);  // a second collider of the hero in the same step
    EXPECT_EQ(balance(), 150);
    EXPECT_EQ(notices_[0]->get_component<engine::Text>()->text, "+50$");
    // After 30 frames the first notice is still showing, so the second pickup has to use the other
    // one. 40 frames later the first has had 70 frames and is gone, while the second has had 40
    // and is still up.
    frames(30);
    c_->on_trigger_enter(*pickup(70));
    EXPECT_EQ(balance(), 220);
    EXPECT_TRUE(notices_[0]->active_self());
    EXPECT_EQ(notices_[1]->get_component<engine::Text>()->text, "+70$");
    frames(40);
    EXPECT_FALSE(notices_[0]->active_self());
    EXPECT_TRUE(notices_[1]->active_self());
}

}  // namespace
