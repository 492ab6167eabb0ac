// The local ad backend behaves like a mediation SDK: timing, fill, rewards, views,
// subscriptions, and delivery on the game thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/local_ad_sdk.h"

namespace {
using namespace engine::services;
using N = AdNotification;

// Records every notification it is subscribed to.
struct Listener {
    std::vector<AdEvent> events;
    // Filled together with events, so entry i is the thread on which event i arrived.
    std::vector<std::thread::id> threads;
    // Copies the event, so a test can look at it after the frame that delivered it.
    void on(const AdEvent& e) {
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    // Cast to int so that tests can compare it with plain numbers without a signed and unsigned
    // mismatch.
    int count(N n) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                               [n](const AdEvent& e) { return e.what == n; }));
    }
    // Drops everything but the kinds, in order of arrival, so one comparison checks which
    // notifications came, how often and in what order.
    std::vector<N> order() const {
        std::vector<N> o;
        for (const auto& e : events) o.push_back(e.what);
        return o;
    }
};

// Drives a local ad backend by engine frames: nothing here calls the backend's own clock, so
// loads, lengths and notifications move on only while eng runs frames. The engine is declared
// before the backend, so it is built first and destroyed after it.
class AdSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_echo(false);
        engine::log::clear();
    }
    // Seconds of frames at 60 per second.
    void run(float seconds) { eng.run_frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Adds the same listener for each kind, so notifications of different kinds end up in one list
    // and their order can be checked.
    void listen(std::initializer_list<N> list) {
        for (N n : list) sdk.subscribe(n, AdHandler::member(&listener, &Listener::on));
    }
    // Builds a second backend from option text, for tests that need other odds or delays than the
    // fixture's. What the text leaves out keeps its default: fill 1, latency 0.5, length 5, fail
    // 0.
    std::unique_ptr<LocalAdSdk> make(const char* settings_text) {
        AdSettings s;
        std::string err;
        EXPECT_TRUE(parse_ad_settings(settings_text, s, err)) << err;
        auto p = std::make_unique<LocalAdSdk>(s);
        // Already initialised, unlike the fixture's own backend, so a load from it cannot fail for
        // that reason.
        p->initialize(AdConfig{"key", true});
        return p;
    }
    engine::Engine eng;
    // The tests' run times are chosen around these two values, so changing either breaks them. The
    // backend is left uninitialised on purpose: one test checks loads made in that state, and the
    // others initialise it first.
    LocalAdSdk sdk{[] {
        AdSettings s;
        s.latency = 0.5f;
        s.length = 5.0f;
        return s;
    }()};
    Listener listener;
};

TEST_F(AdSdkTest, LoadsCompleteAfterTheLatency) {
    sdk.initialize(AdConfig{});
    listen({N::InterstitialLoaded, N::InterstitialLoadFailed});
    sdk.load_interstitial();
    // 27 frames, 0.45 s, still short of the latency of 0.5. The 6 frames further down bring it to
    // 0.55 s and past it.
    run(0.45f);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_FALSE(sdk.is_interstitial_ready());
    run(0.1f);
    EXPECT_EQ(listener.order(), std::vector<N>{N::InterstitialLoaded});
    EXPECT_TRUE(sdk.is_interstitial_ready());
    sdk.load_interstitial();  // already loaded: nothing more
    run(1.0f);
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(AdSdkTest, FillRateDecidesLoadedOrNoFill) {
    // With no fill the load must fail, and with no latency the answer is due in the very next
    // frame.
    auto empty = make("fill=0,latency=0");
    Listener l;
    empty->subscribe(N::RewardedLoadFailed, AdHandler::member(&l, &Listener::on));
    empty->subscribe(N::RewardedLoaded, AdHandler::member(&l, &Listener::on));
    empty->load_rewarded();
    eng.frame(1.0f / 60);
    ASSERT_EQ(l.order(), std::vector<N>{N::RewardedLoadFailed});
    EXPECT_EQ(l.events[0].error.code, 204);
    EXPECT_NE(l.events[0].error.text().find("No fill"), std::string::npos);
    EXPECT_FALSE(empty->is_rewarded_ready());

    // Half fill: about half of many loads succeed, reproducibly for a seed.
    auto half = make("fill=0.5,latency=0,seed=7");
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
        half->load_app_open();
        eng.frame(1.0f / 60);
        if (half->is_app_open_ready()) {
            ++filled;
            // Uses up the ad and takes it off the screen before the next round. Otherwise it would
            // still be ready, the next load would do nothing, and the same fill would be counted
            // again.
            half->show_app_open();
            half->close_current_ad();
        }
    }
    // About 200 of 400 are expected, with a standard deviation of 10, so the bounds are wide
    // enough for other seeds too.
    EXPECT_GT(filled, 150);
    EXPECT_LT(filled, 250);
}

// The failure comes as a notification in the next frame, like any other failed load, so the caller
// needs no separate error path.
TEST_F(AdSdkTest, LoadsBeforeInitialiseFail) {
    listen({N::InterstitialLoadFailed});
    sdk.load_interstitial();
    eng.frame(1.0f / 60);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_NE(listener.events[0].error.text().find("not initialised"), std::string::npos);
}

TEST_F(AdSdkTest, ARewardIsEarnedOnlyWhenWatchedToTheEnd) {
    sdk.initialize(AdConfig{});
    listen({N::RewardedOpened, N::RewardedClosed, N::RewardedEarned});
    sdk.load_rewarded();
    // 36 frames, 0.6 s, just past the latency of 0.5 s.
    run(0.6f);
    ASSERT_TRUE(sdk.is_rewarded_ready());
    sdk.show_rewarded();
    EXPECT_FALSE(sdk.is_rewarded_ready());  // used up
    eng.frame(1.0f / 60);
    ASSERT_TRUE(sdk.current_overlay().has_value());
    EXPECT_EQ(sdk.current_overlay()->format, AdFormat::Rewarded);
    EXPECT_FLOAT_EQ(sdk.current_overlay()->length, 5.0f);
    // 1 + 288 frames are about 4.82 s, short of the length of 5 s, so nothing may be earned yet.
    // The 18 frames below bring it to about 5.12 s.
    run(4.8f);
    EXPECT_EQ(listener.count(N::RewardedEarned), 0);
    EXPECT_TRUE(sdk.current_overlay().has_value());
    run(0.3f);
    // The reward comes before the close, so a game that acts on the close already knows whether
    // one was earned.
    EXPECT_EQ(listener.order(), (std::vector<N>{N::RewardedOpened, N::RewardedEarned, N::RewardedClosed}));
    EXPECT_FALSE(sdk.current_overlay().has_value());

    // Closed two seconds in: closed, nothing earned, and the timer does not earn later.
    listener.events.clear();
    sdk.load_rewarded();
    run(0.6f);
    sdk.show_rewarded();
    run(2.0f);
    sdk.close_current_ad();
    // Twice over the 3 s that were left, so a timer still running for the closed ad would show up
    // here.
    run(6.0f);
    EXPECT_EQ(listener.order(), (std::vector<N>{N::RewardedOpened, N::RewardedClosed}));
}

TEST_F(AdSdkTest, InterstitialsRunTheirLengthAndNeverReward) {
    sdk.initialize(AdConfig{});
    listen({N::InterstitialOpened, N::InterstitialClosed});
    // Subscribed to although no reward is expected: if one came, it would appear in the order
    // checked below.
    sdk.subscribe(N::RewardedEarned, AdHandler::member(&listener, &Listener::on));
    sdk.load_interstitial();
    run(0.6f);
    sdk.show_interstitial();
    run(5.1f);
    EXPECT_EQ(listener.order(), (std::vector<N>{N::InterstitialOpened, N::InterstitialClosed}));
}

TEST_F(AdSdkTest, AShowWithNothingLoadedOnlyLogs) {
    sdk.initialize(AdConfig{});
    listen({N::InterstitialOpened, N::InterstitialOpenFailed, N::RewardedOpened,
            N::RewardedOpenFailed});
    // Drops the lines written by initialize, leaving the log to the two shows.
    engine::log::clear();
    sdk.show_interstitial();
    sdk.show_rewarded();
    run(1.0f);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_FALSE(sdk.current_overlay().has_value());
    EXPECT_TRUE(engine::log::contains("[LocalAds] show interstitial: no ad ready"));
    EXPECT_TRUE(engine::log::contains("[LocalAds] show rewarded: no ad ready"));
}

// The fill is left at 1, so the load succeeds and only the show goes wrong. That differs from a
// show with nothing loaded, which sends no notification at all.
TEST_F(AdSdkTest, FailedShowsReportAnOpenFailure) {
    auto failing = make("fail=1,latency=0");
    Listener l;
    failing->subscribe(N::InterstitialOpenFailed, AdHandler::member(&l, &Listener::on));
    failing->subscribe(N::InterstitialOpened, AdHandler::member(&l, &Listener::on));
    failing->load_interstitial();
    eng.frame(1.0f / 60);
    failing->show_interstitial();
    eng.frame(1.0f / 60);
    EXPECT_EQ(l.order(), std::vector<N>{N::InterstitialOpenFailed});
    EXPECT_FALSE(failing->current_overlay().has_value());
}

TEST_F(AdSdkTest, TheNativeViewShowsAndHidesAtItsAnchor) {
    sdk.initialize(AdConfig{});
    AdViewId left = sdk.create_native(NativeAnchor::CenterLeft, 0, 0, 360, 300);
    AdViewId right = sdk.create_native(NativeAnchor::CenterRight, 0, 0, 360, 300);
    sdk.set_native_background(left, engine::Color{0.5f, 0.5f, 0.5f, 1});
    ASSERT_TRUE(sdk.native_view(left).has_value());
    EXPECT_FALSE(sdk.native_view(left)->visible);
    sdk.show_native(left);
    // The state is asked for again after each change instead of being kept, so the test sees what
    // the backend holds now.
    auto v = sdk.native_view(left);
    EXPECT_TRUE(v->visible);
    EXPECT_EQ(v->anchor, NativeAnchor::CenterLeft);
    EXPECT_FLOAT_EQ(v->width, 360);
    EXPECT_FLOAT_EQ(v->height, 300);
    EXPECT_FLOAT_EQ(v->background.r, 0.5f);
    EXPECT_FALSE(sdk.native_view(right)->visible);
    sdk.hide_native(left);
    EXPECT_FALSE(sdk.native_view(left)->visible);

    // Its subscriptions go with it.
    sdk.subscribe(left, N::NativeLoaded, AdHandler::member(&listener, &Listener::on));
    EXPECT_TRUE(sdk.native_view(left)->ad.headline.empty()) << "no ad before it loads";
    sdk.load_native(left);
    run(0.6f);
    EXPECT_EQ(listener.count(N::NativeLoaded), 1);
    EXPECT_EQ(listener.events[0].view, left);
    // A loaded view carries what a native ad is drawn from.
    const NativeAdAssets ad = sdk.native_view(left)->ad;
    EXPECT_FALSE(ad.headline.empty());
    EXPECT_FALSE(ad.advertiser.empty());
    EXPECT_FALSE(ad.call_to_action.empty());
    EXPECT_GT(ad.accent.a, 0.0f);
    sdk.destroy_native(left);
    EXPECT_FALSE(sdk.native_view(left).has_value());
    sdk.show_native(left);  // a gone view: nothing
    // The right-hand view is the one left. Showing a destroyed id neither brings the view back nor
    // makes a new one.
    EXPECT_EQ(sdk.native_views().size(), 1u);
}

TEST_F(AdSdkTest, TheBannerIsAStripAtTheTopOnceLoaded) {
    sdk.initialize(AdConfig{"", true});
    AdViewId b = sdk.create_banner(BannerSize::Standard, BannerPosition::TopCenter);
    sdk.subscribe(b, N::BannerLoaded, AdHandler::member(&listener, &Listener::on));
    // The strip exists as soon as it is created, but it is not marked loaded until its load has
    // completed.
    EXPECT_FALSE(sdk.banners().at(0).loaded);
    sdk.load_banner(b);
    run(0.6f);
    ASSERT_EQ(listener.count(N::BannerLoaded), 1);
    EXPECT_NE(listener.events[0].view_text.find("top-center"), std::string::npos);
    auto strip = sdk.banners().at(0);
    EXPECT_TRUE(strip.loaded);
    EXPECT_EQ(strip.position, BannerPosition::TopCenter);
    EXPECT_FLOAT_EQ(strip.height, 50);
    sdk.destroy_banner(b);
    EXPECT_TRUE(sdk.banners().empty());
}

void count_earned(const AdEvent&);
// Shared by the whole process, so the test sets it to zero before the ad that should count.
int g_earned = 0;
// A free function as a handler, to show that plain functions and member functions are subscribed
// and compared alike.
void count_earned(const AdEvent&) { ++g_earned; }

TEST_F(AdSdkTest, SubscribingTheSameHandlerTwiceKeepsOneSubscription) {
    sdk.initialize(AdConfig{});
    Listener other;
    EXPECT_TRUE(sdk.subscribe(N::RewardedEarned, AdHandler::member(&listener, &Listener::on)));
    // A handler built anew counts as the same one when object and method match, so this is
    // refused, while the same method on another object is accepted.
    EXPECT_FALSE(sdk.subscribe(N::RewardedEarned, AdHandler::member(&listener, &Listener::on)));
    EXPECT_TRUE(sdk.subscribe(N::RewardedEarned, AdHandler::member(&other, &Listener::on)));
    EXPECT_TRUE(sdk.subscribe(N::RewardedEarned, &count_earned));
    EXPECT_FALSE(sdk.subscribe(N::RewardedEarned, &count_earned));
    EXPECT_EQ(sdk.subscription_count(N::RewardedEarned), 3u);
    g_earned = 0;
    sdk.load_rewarded();
    run(0.6f);
    sdk.show_rewarded();
    run(5.1f);
    // One reward reaches each of the three subscribers once; a duplicate kept by mistake would
    // make this 2.
    EXPECT_EQ(listener.count(N::RewardedEarned), 1);
    EXPECT_EQ(other.count(N::RewardedEarned), 1);
    EXPECT_EQ(g_earned, 1);
    // Needs no stored handle: an equal handler made on the spot finds the subscription.
    sdk.unsubscribe(N::RewardedEarned, AdHandler::member(&listener, &Listener::on));
    EXPECT_EQ(sdk.subscription_count(N::RewardedEarned), 2u);
}

// Even with no latency, a notification waits for a frame, so a handler does not run in the middle
// of the call that caused it or on the caller's thread.
TEST_F(AdSdkTest, NotificationsArriveOnTheGameThreadDuringAFrame) {
    auto quick = make("latency=0");
    Listener l;
    quick->subscribe(N::InterstitialLoaded, AdHandler::member(&l, &Listener::on));
    quick->subscribe(N::RewardedLoaded, AdHandler::member(&l, &Listener::on));
    quick->load_interstitial();
    EXPECT_TRUE(l.events.empty());  // never from inside the call
    // The thread is joined before the checks, so its requests are complete but not yet delivered,
    // and the test has no race of its own.
    std::thread([&] {
        quick->load_rewarded();
        quick->show_app_open();  // logs from this thread, too
    }).join();
    EXPECT_TRUE(l.events.empty());
    // Clearing here proves that the line from the other thread reaches the log during the frame
    // below and not when it was written.
    engine::log::clear();
    eng.frame(1.0f / 60);
    ASSERT_EQ(l.events.size(), 2u);
    for (auto id : l.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(engine::log::contains("[LocalAds] show app-open: no ad ready"));
}

// Exactly three lines are expected, one each for initialize, the consent and the show without an
// ad.
TEST_F(AdSdkTest, LogLinesCarryTheTagAndOneBlank) {
    sdk.initialize(AdConfig{"", true});
    sdk.set_gdpr_consent(false);
    sdk.show_rewarded();
    int tagged = 0;
    for (const auto& line : engine::log::lines()) {
        if (line.text.find("LocalAds") == std::string::npos) continue;
        ++tagged;
        // rfind with position 0 looks at the start of the line alone, so this asks whether the
        // line begins with the tag.
        EXPECT_EQ(line.text.rfind("[LocalAds] ", 0), 0u) << line.text;
        // The tag with its blank takes up indices 0 to 10, so 11 is the first character of the
        // message. A blank there would mean two in a row.
        EXPECT_NE(line.text[11], ' ') << line.text;
    }
    EXPECT_EQ(tagged, 3);
    EXPECT_EQ(sdk.log_prefix(), "[LocalAds] ");
}

TEST_F(AdSdkTest, ConsentIsPassedThroughAsGiven) {
    for (bool v : {false, true}) {
        sdk.set_gdpr_consent(v);
        // Gets the opposite of the other two, so a mix-up between this flag and either of them
        // shows.
        sdk.set_ccpa_do_not_sell(!v);
        sdk.set_coppa_age_restricted(v);
        EXPECT_EQ(sdk.consent().gdpr_consent, v);
        EXPECT_EQ(sdk.consent().ccpa_do_not_sell, !v);
        EXPECT_EQ(sdk.consent().coppa_age_restricted, v);
    }
}

TEST(AdSettingsText, ParsesTheOptionText) {
    struct Case {
        const char* text;
        bool ok;
        // Expected after the parse even when it fails: values read correctly are kept, and a
        // refused one stays at its default.
        float fill, latency, length, fail;
    };
    // Blanks around names and commas are allowed. In "latency=-1,length=3" the bad latency stays
    // at 0.5 while the length still becomes 3, so an error in one part does not stop the others
    // from being read.
    const Case cases[] = {
        {"", true, 1, 0.5f, 5, 0},
        {"fill=1,latency=0.5,length=5", true, 1, 0.5f, 5, 0},
        {"length=30, fill=0.25 ,fail=0.1", true, 0.25f, 0.5f, 30, 0.1f},
        {"fill=2", false, 1, 0.5f, 5, 0},
        {"latency=-1,length=3", false, 1, 0.5f, 3, 0},
        {"speed=3", false, 1, 0.5f, 5, 0},
        {"fill=", false, 1, 0.5f, 5, 0},
        {"fill=0.5x", false, 1, 0.5f, 5, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a value from the row before cannot pass for a default.
        AdSettings s;
        std::string err;
        EXPECT_EQ(parse_ad_settings(c.text, s, err), c.ok) << c.text;
        // The message is empty exactly when the text is accepted, so a caller may test either one.
        EXPECT_EQ(err.empty(), c.ok) << c.text;
        EXPECT_FLOAT_EQ(s.fill, c.fill) << c.text;
        EXPECT_FLOAT_EQ(s.latency, c.latency) << c.text;
        EXPECT_FLOAT_EQ(s.length, c.length) << c.text;
        EXPECT_FLOAT_EQ(s.fail, c.fail) << c.text;
    }
}

// Uses the shared backend that ads() and local_ads() both reach, set up by text and moved on by
// the engine's frames without being handed to it.
TEST(ProcessWideAds, ConfiguredFromTheOptionTextAndPumpedByTheEngine) {
    engine::log::set_echo(false);
    engine::Engine eng;
    EXPECT_TRUE(configure_ads("fill=1,latency=0.25,length=1"));
    EXPECT_FLOAT_EQ(local_ads().settings().latency, 0.25f);
    ads().initialize(AdConfig{});
    ads().load_interstitial();
    // 20 frames are about 0.33 s, past the latency of 0.25 s.
    eng.run_frames(20);
    EXPECT_TRUE(ads().is_interstitial_ready());
    EXPECT_FALSE(configure_ads("fill=7"));
    // A refused text leaves the settings in use as they were, so fill is still the 1 given at the
    // start.
    EXPECT_FLOAT_EQ(local_ads().settings().fill, 1.0f);
}

}  // namespace
