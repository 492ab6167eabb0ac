#pragma once
// The one ad controller of the process: initialises the ad SDK, keeps the banner and the two
// native views, logs the SDK's notifications and credits the money of an earned rewarded ad.
// A plain object, not a component: created on the first read of Instance() and kept until the
// process ends, so it survives scene changes. Screens call the SDK themselves for
// interstitials and rewarded ads; the native view is shown and hidden through this object.
// Game thread only.
#include <memory>

#include "engine/services/ad_sdk.h"

class AdsController {
public:
    // The controller, made on first use.
    static AdsController& Instance();

    int Money = 0;         // amount credited by the last earned-reward notification
    int gettin_score = 0;  // the money balance right after that credit
    engine::services::AdViewId standardBannerAdView = 0;  // 0: none
    engine::services::AdViewId nativeAdView = 0;          // left view; the one screens show
    engine::services::AdViewId nativeAdView2 = 0;         // right view; never shown

    // What the run has seen, for run reports: full-screen ads opened and rewards earned.
    struct Tally {
        int interstitials_shown = 0;
        int rewarded_shown = 0;
        int rewarded_earned = 0;
    };
    Tally tally;

    // Initialises the SDK and (re)creates the banner and native views. Runs in full each
    // call: the main menu calls it, then the play scene again. The GDPR flag is the player's
    // stored consent answer ("gdpr" = "gdpr" once accepted); with no answer stored it is
    // passed as not granted.
    void InitializeAds();

    // A rewarded request: shows a rewarded ad when one is ready, first storing `reward` under
    // "Reward" for the earned notification to credit. The revival and the stamina refill pass
    // 0: their grant is not money, and a money offer's amount still stored from an ad closed
    // early must not be paid by theirs. False, with one log line and nothing else, when no
    // rewarded ad is ready.
    bool ShowRewarded(int reward);

    // The left native view (stamina out, pause, defeat, quick panel...).
    void ShowNativeAd();
    void HideNativeAd();

    // Notification handlers (each logs one line after the SDK's tag).
    void OnBannerAdLoadedEvent(const engine::services::AdEvent& e);
    void OnBannerAdFailedToLoadEvent(const engine::services::AdEvent& e);
    void OnBannerAdOpenedEvent(const engine::services::AdEvent& e);
    void OnBannerAdFailedToOpenEvent(const engine::services::AdEvent& e);
    void OnBannerAdClosedEvent(const engine::services::AdEvent& e);
    void OnInterstitialAdLoadedEvent(const engine::services::AdEvent& e);
    void OnInterstitialAdLoadFailedEvent(const engine::services::AdEvent& e);
    void OnInterstitialAdOpenedEvent(const engine::services::AdEvent& e);
    void OnInterstitialAdOpenFailedEvent(const engine::services::AdEvent& e);
    void OnInterstitialAdClosedEvent(const engine::services::AdEvent& e);
    void OnRewardAdLoadedEvent(const engine::services::AdEvent& e);
    void OnRewardAdLoadFailedEvent(const engine::services::AdEvent& e);
    void OnRewardAdOpenedEvent(const engine::services::AdEvent& e);
    void OnRewardAdOpenFailedEvent(const engine::services::AdEvent& e);
    void OnRewardAdClosedEvent(const engine::services::AdEvent& e);
    // Credits the amount stored under "Reward" (0 when absent) to the money balance.
    void OnRewardAdEarnedEvent(const engine::services::AdEvent& e);
    void OnNativeAdLoadedEvent(const engine::services::AdEvent& e);
    void OnNativeAdFailedToLoadEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdLoadedEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdLoadFailedEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdOpenedEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdOpenFailedEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdClosedEvent(const engine::services::AdEvent& e);
    void OnRewardedInterstitialAdEarnedEvent(const engine::services::AdEvent& e);
    void OnAppOpenAdLoadedEvent(const engine::services::AdEvent& e);
    void OnAppOpenAdLoadFailedEvent(const engine::services::AdEvent& e);
    void OnAppOpenAdOpenedEvent(const engine::services::AdEvent& e);
    void OnAppOpenAdOpenFailedEvent(const engine::services::AdEvent& e);
    void OnAppOpenAdClosedEvent(const engine::services::AdEvent& e);

    // The ads subsystem's shared state back to its construction values. The instance itself
    // stays: the SDK keeps its handlers and views for the whole process.
    static void reset_shared() {
        if (!instance) return;
        instance->Money = 0;
        instance->gettin_score = 0;
    }

private:
    AdsController() = default;
    static inline std::unique_ptr<AdsController> instance;
};
