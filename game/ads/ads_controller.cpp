/*
 * Connects the ad SDK's notifications to logging, reloading and the player's money.
 * InitializeAds() sets up the SDK and consent, creates the views, subscribes the handlers and then
 * requests the full-screen ads; from there the handlers keep things going, since a close or a
 * failed open requests the next ad of that kind. Reward money travels through saved preferences:
 * ShowRewarded() stores the amount under "Reward", and the earned notification reads it back, adds
 * it to the saved score and clears it. The handlers are bound to the single instance, which
 * therefore has to outlive the subscriptions.
 */
#include "game/ads/ads_controller.h"

#include <string>

#include "engine/core/log.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

using namespace engine::services;

namespace {

// Puts the SDK's log prefix in front, so the controller's lines carry the same tag as the SDK's.
void say(const std::string& text) { engine::log::info(ads().log_prefix() + text); }

using Handler = void (AdsController::*)(const AdEvent&);

}  // namespace

AdsController& AdsController::Instance() {
    // Uses new because std::make_unique cannot reach the private constructor. The check takes no
    // lock, which is enough for use from one thread.
    if (!instance) instance.reset(new AdsController());
    return *instance;
}

// The order matters: the SDK is initialised and given its consent flags before any view is created
// or ad requested, and each subscription precedes the load whose result it reports.
void AdsController::InitializeAds() {
    AdSdk& sdk = ads();
    AdConfig config;
    config.adaptive_banners = true;
    sdk.initialize(config);

    // The consent panel of the main menu stores "gdpr" once the player accepts; an unanswered
    // panel must not reach the networks as consent.
    sdk.set_gdpr_consent(Save_Playerpref::Get_Save_string("gdpr") == "gdpr");
    sdk.set_ccpa_do_not_sell(false);
    sdk.set_coppa_age_restricted(false);

    // For notifications of the full-screen kinds, which have no view id. The raw this stays valid
    // because the instance is kept until the process ends.
    auto on = [this](AdNotification what, Handler h) {
        ads().subscribe(what, AdHandler::member(this, h));
    };
    // Ties a handler to one view, so it can be used only once the view has been created and its id
    // is known.
    auto on_view = [this](AdViewId view, AdNotification what, Handler h) {
        ads().subscribe(view, what, AdHandler::member(this, h));
    };

    // On a repeated call the old banner goes first, so the new one does not end up beside it.
    // Handlers bound to the old view id do not cover the new one, which is why the five
    // subscriptions below are made again.
    if (standardBannerAdView) {
        sdk.destroy_banner(standardBannerAdView);
        standardBannerAdView = 0;
    }
    standardBannerAdView = sdk.create_banner(BannerSize::Standard, BannerPosition::TopCenter);
    on_view(standardBannerAdView, AdNotification::BannerLoaded,
            &AdsController::OnBannerAdLoadedEvent);
    on_view(standardBannerAdView, AdNotification::BannerLoadFailed,
            &AdsController::OnBannerAdFailedToLoadEvent);
    on_view(standardBannerAdView, AdNotification::BannerOpened,
            &AdsController::OnBannerAdOpenedEvent);
    on_view(standardBannerAdView, AdNotification::BannerOpenFailed,
            &AdsController::OnBannerAdFailedToOpenEvent);
    on_view(standardBannerAdView, AdNotification::BannerClosed,
            &AdsController::OnBannerAdClosedEvent);
    // Requested after the subscriptions, so that a quick result still finds its handlers.
    sdk.load_banner(standardBannerAdView);

    on(AdNotification::InterstitialLoaded, &AdsController::OnInterstitialAdLoadedEvent);
    on(AdNotification::InterstitialLoadFailed, &AdsController::OnInterstitialAdLoadFailedEvent);
    on(AdNotification::InterstitialOpened, &AdsController::OnInterstitialAdOpenedEvent);
    on(AdNotification::InterstitialOpenFailed, &AdsController::OnInterstitialAdOpenFailedEvent);
    on(AdNotification::InterstitialClosed, &AdsController::OnInterstitialAdClosedEvent);

    on(AdNotification::RewardedLoaded, &AdsController::OnRewardAdLoadedEvent);
    on(AdNotification::RewardedLoadFailed, &AdsController::OnRewardAdLoadFailedEvent);
    on(AdNotification::RewardedOpened, &AdsController::OnRewardAdOpenedEvent);
    on(AdNotification::RewardedOpenFailed, &AdsController::OnRewardAdOpenFailedEvent);
    on(AdNotification::RewardedClosed, &AdsController::OnRewardAdClosedEvent);
    on(AdNotification::RewardedEarned, &AdsController::OnRewardAdEarnedEvent);

    // Iterates over the addresses of the two id fields, so the new ids are written straight back
    // into the members. Comparing the address with &nativeAdView tells left from right.
    for (AdViewId* view : {&nativeAdView, &nativeAdView2}) {
        if (*view) {
            sdk.destroy_native(*view);
            *view = 0;
        }
        NativeAnchor anchor =
            view == &nativeAdView ? NativeAnchor::CenterLeft : NativeAnchor::CenterRight;
        *view = sdk.create_native(anchor, 0, 0, 360, 300);
        sdk.set_native_background(*view, engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
        // Both views share the same two handlers, so the log line does not tell which view it came
        // from.
        on_view(*view, AdNotification::NativeLoaded, &AdsController::OnNativeAdLoadedEvent);
        on_view(*view, AdNotification::NativeLoadFailed,
                &AdsController::OnNativeAdFailedToLoadEvent);
    }

    on(AdNotification::RewardedInterstitialLoaded,
       &AdsController::OnRewardedInterstitialAdLoadedEvent);
    on(AdNotification::RewardedInterstitialLoadFailed,
       &AdsController::OnRewardedInterstitialAdLoadFailedEvent);
    on(AdNotification::RewardedInterstitialOpened,
       &AdsController::OnRewardedInterstitialAdOpenedEvent);
    on(AdNotification::RewardedInterstitialOpenFailed,
       &AdsController::OnRewardedInterstitialAdOpenFailedEvent);
    on(AdNotification::RewardedInterstitialClosed,
       &AdsController::OnRewardedInterstitialAdClosedEvent);
    on(AdNotification::RewardedInterstitialEarned,
       &AdsController::OnRewardedInterstitialAdEarnedEvent);

    on(AdNotification::AppOpenLoaded, &AdsController::OnAppOpenAdLoadedEvent);
    on(AdNotification::AppOpenLoadFailed, &AdsController::OnAppOpenAdLoadFailedEvent);
    on(AdNotification::AppOpenOpened, &AdsController::OnAppOpenAdOpenedEvent);
    on(AdNotification::AppOpenOpenFailed, &AdsController::OnAppOpenAdOpenFailedEvent);
    on(AdNotification::AppOpenClosed, &AdsController::OnAppOpenAdClosedEvent);
    // From here on come only load requests for the full-screen kinds, all of whose handlers are
    // now in place.
    sdk.load_app_open();

    sdk.load_rewarded();
    sdk.load_interstitial();
    sdk.load_rewarded_interstitial();
}

bool AdsController::ShowRewarded(int reward) {
    AdSdk& sdk = ads();
    // Leaves before anything is stored, so a refused request keeps the amount already under
    // "Reward".
    if (!sdk.is_rewarded_ready()) {
        say("Rewarded ad not ready, request ignored");
        return false;
    }
    // Stored before the ad is shown, because OnRewardAdEarnedEvent() takes the amount from here
    // and gets none from the SDK. It replaces the earlier amount instead of adding to it: 500 left
    // by an unfinished ad, followed by a request for 200, pays 200.
    Save_Playerpref::Save_int("Reward", reward);
    sdk.show_rewarded();
    return true;
}

// An id of 0 means InitializeAds() has not created the view yet, and the call then does nothing.
// HideNativeAd() follows the same rule.
void AdsController::ShowNativeAd() {
    if (nativeAdView) ads().show_native(nativeAdView);
}
void AdsController::HideNativeAd() {
    if (nativeAdView) ads().hide_native(nativeAdView);
}

// The banner handlers only log. Success lines carry the view text, failure lines the SDK's error
// text.
void AdsController::OnBannerAdLoadedEvent(const AdEvent& e) {
    say("BannerV2 ad loaded, " + e.view_text);
}
void AdsController::OnBannerAdFailedToLoadEvent(const AdEvent& e) {
    say("BannerV2 ad failed to load with error code: " + e.error.text());
}
void AdsController::OnBannerAdOpenedEvent(const AdEvent& e) {
    say("BannerV2 ad opened, " + e.view_text);
}
// The SDK's wording for a failed open is the load failure's.
void AdsController::OnBannerAdFailedToOpenEvent(const AdEvent& e) {
    say("BannerV2 ad failed to load with error code: " + e.error.text());
}
void AdsController::OnBannerAdClosedEvent(const AdEvent& e) {
    say("BannerV2 ad closed, " + e.view_text);
}

void AdsController::OnInterstitialAdLoadedEvent(const AdEvent&) {
    say("OnInterstitialAdLoadedEvent event received");
}
void AdsController::OnInterstitialAdLoadFailedEvent(const AdEvent& e) {
    say("OnInterstitialAdLoadFailedEvent event received with error: " + e.error.text());
}
void AdsController::OnInterstitialAdOpenedEvent(const AdEvent&) {
    // Counted on opening, so an ad that was loaded but failed to open does not enter the tally.
    ++tally.interstitials_shown;
    say("OnInterstitialAdOpenedEvent event received");
}
// A shown or failed full-screen ad is used up: the next one is loaded at once, so every later
// interstitial moment of the run still has an ad to show.
void AdsController::OnInterstitialAdOpenFailedEvent(const AdEvent& e) {
    say("OnInterstitialAdOpenFailedEvent event received with error: " + e.error.text());
    ads().load_interstitial();
}
void AdsController::OnInterstitialAdClosedEvent(const AdEvent&) {
    say("OnInterstitialAdClosedEvent event received");
    // Closing and failing to open both lead to this request; the loaded notification does not, so
    // one ad is requested for each one used up.
    ads().load_interstitial();
}

// The rewarded notifications are silent; the earned one credits, and a used-up or failed ad is
// replaced by the next load so the offers keep working for the whole run.
void AdsController::OnRewardAdLoadedEvent(const AdEvent&) {}
void AdsController::OnRewardAdLoadFailedEvent(const AdEvent&) {}
void AdsController::OnRewardAdOpenedEvent(const AdEvent&) { ++tally.rewarded_shown; }
void AdsController::OnRewardAdOpenFailedEvent(const AdEvent&) { ads().load_rewarded(); }
// Closing only replaces the ad. The credit depends on the earned notification alone, so an ad
// closed early pays nothing.
void AdsController::OnRewardAdClosedEvent(const AdEvent&) { ads().load_rewarded(); }

// With 500 under "Reward" and a score of 1200, Money becomes 500, the saved score 1700 and
// "Reward" 0. A second notification then finds 0 and leaves the score at 1700.
void AdsController::OnRewardAdEarnedEvent(const AdEvent&) {
    // Counts rewards of 0 too, so the tally gives ads earned, not payments made.
    ++tally.rewarded_earned;
    // An offer's amount is paid once: it is spent as it is credited, so a later revival or
    // stamina ad watched to its end pays nothing more.
    Money = Save_Playerpref::Get_Save_int("Reward");
    // Added through saturating_add because plain int overflow is undefined behaviour in C++.
    gettin_score = Cash_Manager::saturating_add(Save_Playerpref::Get_Save_int(Enum_save_var::score), Money);
    Save_Playerpref::Save_int(Enum_save_var::score, gettin_score);
    // A request that stored 0 has nothing to clear, so the write is skipped.
    if (Money != 0) Save_Playerpref::Save_int("Reward", 0);
}

// Loading does not put the view on screen; that takes ShowNativeAd().
void AdsController::OnNativeAdLoadedEvent(const AdEvent&) { say("Native ad loaded"); }
void AdsController::OnNativeAdFailedToLoadEvent(const AdEvent& e) {
    say("Native ad failed to load with error code: " + e.error.text());
}

void AdsController::OnRewardedInterstitialAdLoadedEvent(const AdEvent&) {
    say("OnRewardedInterstitialAdLoadedEvent event received");
}
void AdsController::OnRewardedInterstitialAdLoadFailedEvent(const AdEvent& e) {
    say("OnRewardedInterstitialAdLoadFailedEvent event received with error: " + e.error.text());
}
// Rewarded interstitials are logged but not counted: the tally has fields for plain interstitials
// and rewarded ads only.
void AdsController::OnRewardedInterstitialAdOpenedEvent(const AdEvent&) {
    say("OnRewardedInterstitialAdOpenedEvent event received");
}
void AdsController::OnRewardedInterstitialAdOpenFailedEvent(const AdEvent& e) {
    say("OnRewardedInterstitialAdOpenFailedEvent event received with error: " + e.error.text());
    ads().load_rewarded_interstitial();
}
void AdsController::OnRewardedInterstitialAdClosedEvent(const AdEvent&) {
    say("OnRewardedInterstitialAdClosedEvent event received");
    ads().load_rewarded_interstitial();
}
// Logs only. Money, the score and the amount under "Reward" are left alone, so an offer stored by
// ShowRewarded() is not paid from here.
void AdsController::OnRewardedInterstitialAdEarnedEvent(const AdEvent&) {
    say("OnRewardedInterstitialAdEarnedEvent event received");
}

void AdsController::OnAppOpenAdLoadedEvent(const AdEvent&) {
    say("OnAppOpenAdLoadedEvent event received");
}
void AdsController::OnAppOpenAdLoadFailedEvent(const AdEvent& e) {
    say("OnAppOpenAdLoadFailedEvent event received with error: " + e.error.text());
}
void AdsController::OnAppOpenAdOpenedEvent(const AdEvent&) {
    say("OnAppOpenAdOpenedEvent event received");
}
void AdsController::OnAppOpenAdOpenFailedEvent(const AdEvent& e) {
    say("OnAppOpenAdOpenFailedEvent event received with error: " + e.error.text());
    // Same renewal as the other full-screen kinds: a failed open and a close each request one new
    // app-open ad.
    ads().load_app_open();
}
void AdsController::OnAppOpenAdClosedEvent(const AdEvent&) {
    say("OnAppOpenAdClosedEvent event received");
    ads().load_app_open();
}
