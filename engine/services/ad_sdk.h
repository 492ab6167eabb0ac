#pragma once
// The ad mediation SDK as the game sees it: initialise, consent flags, banner, interstitial,
// rewarded, rewarded-interstitial, app-open and native ads, and their notifications.
//
// Notifications are always delivered on the game thread, from the services' frame step
// (never from inside the call that caused them), so handlers may touch game state and call
// the SDK again. Subscribing the same handler (same function, or same object and member) to
// the same notification a second time keeps the one subscription: a doubled subscription
// would, for example, credit one rewarded ad twice.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/math/vector.h"

namespace engine::services {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen, Native };
const char* ad_format_name(AdFormat f);

enum class AdNotification {
    BannerLoaded, BannerLoadFailed, BannerOpened, BannerOpenFailed, BannerClosed,
    InterstitialLoaded, InterstitialLoadFailed, InterstitialOpened, InterstitialOpenFailed,
    InterstitialClosed,
    RewardedLoaded, RewardedLoadFailed, RewardedOpened, RewardedOpenFailed, RewardedClosed,
    RewardedEarned,
    RewardedInterstitialLoaded, RewardedInterstitialLoadFailed, RewardedInterstitialOpened,
    RewardedInterstitialOpenFailed, RewardedInterstitialClosed, RewardedInterstitialEarned,
    AppOpenLoaded, AppOpenLoadFailed, AppOpenOpened, AppOpenOpenFailed, AppOpenClosed,
    NativeLoaded, NativeLoadFailed,
    Count
};
const char* notification_name(AdNotification n);

struct AdError {
    int code = 0;
    std::string message;
    // The SDK's text for the error, as handlers log it.
    std::string text() const;
};

struct AdReward {
    std::string label = "reward";
    int amount = 1;
};

// What every notification carries.
struct AdEvent {
    AdNotification what = AdNotification::Count;
    AdFormat format = AdFormat::Interstitial;
    int view = 0;           // banner or native view id, 0 for the full-screen formats
    std::string ad_unit;    // the SDK's unit name for the format
    std::string view_text;  // text description of the view (banner notifications)
    AdError error;          // failures
    AdReward reward;        // earned notifications
};

// A handler with an identity, so a second identical subscription can be recognised.
class AdHandler {
public:
    using Function = void (*)(const AdEvent&);
    AdHandler(Function fn) : object_(nullptr), thunk_(&call_function) { store(fn); }
    template <class T>
    static AdHandler member(T* object, void (T::*fn)(const AdEvent&)) {
        AdHandler h;
        h.object_ = object;
        h.thunk_ = &call_member<T>;
        h.store(fn);
        return h;
    }
    void operator()(const AdEvent& e) const { thunk_(object_, bytes_.data(), e); }
    bool operator==(const AdHandler& o) const {
        return object_ == o.object_ && thunk_ == o.thunk_ && bytes_ == o.bytes_;
    }
    const void* object() const { return object_; }

private:
    AdHandler() = default;
    using Thunk = void (*)(void*, const char*, const AdEvent&);
    template <class F>
    void store(F fn) {
        static_assert(sizeof(F) <= sizeof(bytes_));
        bytes_.fill(0);
        std::memcpy(bytes_.data(), &fn, sizeof(F));
    }
    static void call_function(void*, const char* b, const AdEvent& e) {
        Function fn;
        std::memcpy(&fn, b, sizeof fn);
        fn(e);
    }
    template <class T>
    static void call_member(void* o, const char* b, const AdEvent& e) {
        void (T::*fn)(const AdEvent&);
        std::memcpy(&fn, b, sizeof fn);
        (static_cast<T*>(o)->*fn)(e);
    }
    void* object_ = nullptr;
    Thunk thunk_ = nullptr;
    std::array<char, 16> bytes_{};
};

struct AdConfig {
    std::string app_key;
    bool adaptive_banners = false;
};

struct AdConsent {
    bool gdpr_consent = false;
    bool ccpa_do_not_sell = false;
    bool coppa_age_restricted = false;
};

// Sizes in the SDK's units (density-independent pixels).
enum class BannerSize { Standard /* 320 x 50 */, Large /* 320 x 100 */ };
enum class BannerPosition { TopCenter, BottomCenter };
enum class NativeAnchor {
    TopLeft, TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft, BottomCenter,
    BottomRight
};

using AdViewId = int;  // 0: no view

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The SDK's name; log lines start with "[" + tag + "] ".
    virtual std::string_view tag() const = 0;
    std::string log_prefix() const { return "[" + std::string(tag()) + "] "; }

    virtual void initialize(const AdConfig& config) = 0;
    virtual bool initialized() const = 0;

    // Passed on to the ad networks exactly as given.
    virtual void set_gdpr_consent(bool granted) = 0;
    virtual void set_ccpa_do_not_sell(bool do_not_sell) = 0;
    virtual void set_coppa_age_restricted(bool restricted) = 0;
    virtual AdConsent consent() const = 0;

    virtual AdViewId create_banner(BannerSize size, BannerPosition position) = 0;
    virtual void load_banner(AdViewId banner) = 0;
    virtual void destroy_banner(AdViewId banner) = 0;

    virtual void load_interstitial() = 0;
    virtual bool is_interstitial_ready() const = 0;
    virtual void show_interstitial() = 0;

    virtual void load_rewarded() = 0;
    virtual bool is_rewarded_ready() const = 0;
    virtual void show_rewarded() = 0;

    virtual void load_rewarded_interstitial() = 0;
    virtual bool is_rewarded_interstitial_ready() const = 0;
    virtual void show_rewarded_interstitial() = 0;

    virtual void load_app_open() = 0;
    virtual bool is_app_open_ready() const = 0;
    virtual void show_app_open() = 0;

    // Offsets and size in the SDK's units, from the anchor.
    virtual AdViewId create_native(NativeAnchor anchor, float x_offset, float y_offset,
                                   float width, float height) = 0;
    virtual void set_native_background(AdViewId view, Color colour) = 0;
    virtual void load_native(AdViewId view) = 0;
    virtual void show_native(AdViewId view) = 0;
    virtual void hide_native(AdViewId view) = 0;
    virtual void destroy_native(AdViewId view) = 0;

    // Process-wide subscriptions (interstitial, rewarded, rewarded interstitial, app-open).
    // False when that handler was already subscribed to that notification.
    virtual bool subscribe(AdNotification what, AdHandler handler) = 0;
    virtual void unsubscribe(AdNotification what, AdHandler handler) = 0;
    // Subscriptions of one banner or native view; they go with the view.
    virtual bool subscribe(AdViewId view, AdNotification what, AdHandler handler) = 0;
    virtual void unsubscribe(AdViewId view, AdNotification what, AdHandler handler) = 0;
};

// The process-wide SDK (the local backend). Also makes sure the current engine delivers
// its notifications.
AdSdk& ads();

}  // namespace engine::services
