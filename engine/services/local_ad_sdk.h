#pragma once
// The local ad backend: behaves like a mediation SDK without a network. Loads complete after
// a latency and succeed at the fill rate (otherwise a load-failed notification, "No fill");
// a shown full-screen ad opens, runs for the ad length and closes (the renderer draws the
// overlay that current_overlay() describes; headless runs just let the timer run); a shown
// ad fails to open at the failure rate. A rewarded ad watched to its end raises the earned
// notification before it closes; one closed early does not. Banners are a strip at the top
// once loaded; a shown native view with a loaded ad draws it as native ads look (an "Ad" mark,
// the headline, the creative and a call-to-action button) on the view's background colour, at
// its anchor and size, and draws nothing while it has no ad; a native view shown without an ad
// starts loading one. A full-screen show with nothing loaded only logs.
//
// Times are real seconds, counted from the services' frame step, so a paused game (time
// scale 0) still sees its ads end. Operations may be called from any thread; notifications
// and log lines come out on the game thread.
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/ad_sdk.h"
#include "engine/services/pump.h"

namespace engine::services {

struct AdSettings {
    float fill = 1.0f;     // chance a load finds an ad, 0 to 1
    float latency = 0.5f;  // seconds from load to loaded / failed
    float length = 5.0f;   // seconds a full-screen ad runs
    float fail = 0.0f;     // chance a show fails to open, 0 to 1
    unsigned seed = 1;     // the backend's own generator (never the game's)
};
// Parses "fill=1,latency=0.5,length=5,fail=0,seed=1" (any subset, any order). False with
// `error` set on an unknown key or a bad value; `out` then holds the valid part.
bool parse_ad_settings(std::string_view text, AdSettings& out, std::string& error);

// What the renderer draws for a full-screen ad.
struct AdOverlay {
    AdFormat format = AdFormat::Interstitial;
    float elapsed = 0;  // seconds shown
    float length = 0;   // seconds it runs
};
struct BannerState {
    AdViewId id = 0;
    BannerSize size = BannerSize::Standard;
    BannerPosition position = BannerPosition::TopCenter;
    bool loaded = false;  // drawn only when loaded
    float width = 320, height = 50;
};
// What a loaded native ad hands its view: the assets a native ad is drawn from.
struct NativeAdAssets {
    std::string advertiser;
    std::string headline;
    std::string call_to_action;
    Color image_top, image_bottom;  // the creative: a two-tone picture
    Color accent;                   // the call-to-action button
};
struct NativeViewState {
    AdViewId id = 0;
    NativeAnchor anchor = NativeAnchor::Center;
    float x_offset = 0, y_offset = 0, width = 0, height = 0;  // reference pixels (1280 x 720)
    Color background{0.5f, 0.5f, 0.5f, 1};
    bool loaded = false;
    bool visible = false;
    NativeAdAssets ad;  // set when loaded
};

class LocalAdSdk : public AdSdk, public Pumped {
public:
    explicit LocalAdSdk(AdSettings settings = {});
    ~LocalAdSdk() override;

    void configure(const AdSettings& s);
    AdSettings settings() const;

    std::string_view tag() const override { return "LocalAds"; }
    void initialize(const AdConfig& config) override;
    bool initialized() const override;
    void set_gdpr_consent(bool granted) override;
    void set_ccpa_do_not_sell(bool do_not_sell) override;
    void set_coppa_age_restricted(bool restricted) override;
    AdConsent consent() const override;

    AdViewId create_banner(BannerSize size, BannerPosition position) override;
    void load_banner(AdViewId banner) override;
    void destroy_banner(AdViewId banner) override;

    void load_interstitial() override { load(AdFormat::Interstitial); }
    bool is_interstitial_ready() const override { return ready(AdFormat::Interstitial); }
    void show_interstitial() override { show(AdFormat::Interstitial); }
    void load_rewarded() override { load(AdFormat::Rewarded); }
    bool is_rewarded_ready() const override { return ready(AdFormat::Rewarded); }
    void show_rewarded() override { show(AdFormat::Rewarded); }
    void load_rewarded_interstitial() override { load(AdFormat::RewardedInterstitial); }
    bool is_rewarded_interstitial_ready() const override {
        return ready(AdFormat::RewardedInterstitial);
    }
    void show_rewarded_interstitial() override { show(AdFormat::RewardedInterstitial); }
    void load_app_open() override { load(AdFormat::AppOpen); }
    bool is_app_open_ready() const override { return ready(AdFormat::AppOpen); }
    void show_app_open() override { show(AdFormat::AppOpen); }

    AdViewId create_native(NativeAnchor anchor, float x_offset, float y_offset, float width,
                           float height) override;
    void set_native_background(AdViewId view, Color colour) override;
    void load_native(AdViewId view) override;
    void show_native(AdViewId view) override;
    void hide_native(AdViewId view) override;
    void destroy_native(AdViewId view) override;

    bool subscribe(AdNotification what, AdHandler handler) override;
    void unsubscribe(AdNotification what, AdHandler handler) override;
    bool subscribe(AdViewId view, AdNotification what, AdHandler handler) override;
    void unsubscribe(AdViewId view, AdNotification what, AdHandler handler) override;

    // The player closes the full-screen ad now (a rewarded ad closed before its end earns
    // nothing). The windowed runner calls this from the overlay's close button.
    void close_current_ad();
    // The player taps a loaded banner: it opens its page, which closes after the ad length.
    void click_banner(AdViewId banner);

    // For the renderer and tests.
    std::optional<AdOverlay> current_overlay() const;
    std::vector<BannerState> banners() const;
    std::vector<NativeViewState> native_views() const;
    std::optional<NativeViewState> native_view(AdViewId id) const;
    std::size_t subscription_count(AdNotification what) const;

    void advance(float real_seconds) override;

private:
    struct Slot {
        bool loading = false, loaded = false;
    };
    struct Showing {
        AdFormat format;
        double started = 0;
        double length = 0;
    };
    struct View {
        bool banner = true;
        BannerState b;
        NativeViewState n;
        bool loading = false;
        std::map<int, std::vector<AdHandler>> subs;
    };
    struct Timer {
        double due;
        std::uint64_t seq;
        int kind;  // see .cpp
        AdFormat format;
        AdViewId view;
    };
    struct Pending {
        AdEvent event;
        bool scoped = false;  // deliver to the view's subscribers, else the global ones
    };

    bool ready(AdFormat f) const;
    void load(AdFormat f);
    void show(AdFormat f);
    void log_line(std::string text);          // lock held
    void post(AdEvent e, bool scoped);        // lock held
    void add_timer(double delay, int kind, AdFormat f, AdViewId view);  // lock held
    // The banner (banner true) or native view with this id, else null. Lock held.
    View* find_view(AdViewId id, bool banner);
    const View* find_view(AdViewId id, bool banner) const;
    // Starts loading a banner or native view; fails at once before initialise. Lock held.
    void load_view(AdViewId id, bool banner);
    void fire(const Timer& t);                // lock held
    void finish_show(bool watched_to_end);    // lock held
    AdEvent event(AdNotification n, AdFormat f, AdViewId view = 0) const;
    std::string describe_banner(const View& v) const;
    bool roll(float chance);

    mutable std::mutex mutex_;
    std::thread::id game_thread_;
    AdSettings settings_;
    std::mt19937 rng_;
    bool initialized_ = false;
    AdConfig config_;
    AdConsent consent_;
    double now_ = 0;
    std::uint64_t timer_seq_ = 0;
    std::map<AdFormat, Slot> slots_;
    std::optional<Showing> showing_;
    std::uint64_t showing_seq_ = 0;  // the end timer of the ad on screen
    std::map<AdViewId, View> views_;
    AdViewId next_view_ = 1;
    std::vector<Timer> timers_;
    std::vector<Pending> pending_;
    std::vector<std::string> pending_log_;
    std::map<int, std::vector<AdHandler>> subs_;
};

// The process-wide backend behind ads().
LocalAdSdk& local_ads();
// Applies the --ads option text to it. A bad text logs one warning and keeps the defaults
// for the keys it could not read.
bool configure_ads(std::string_view settings_text);

}  // namespace engine::services
