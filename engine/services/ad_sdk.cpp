/*
 * Turns ad formats, notifications and errors into text for logs and messages, answering "?" for a
 * value outside the known ones so that a caller can print the result unchecked.
 */
#include "engine/services/ad_sdk.h"

namespace engine::services {

const char* ad_format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded interstitial";
        case AdFormat::AppOpen: return "app-open";
        case AdFormat::Native: return "native";
    }
    return "?";
}

const char* notification_name(AdNotification n) {
    // Indexed by the enum's value, so the order must match AdNotification: BannerLoaded is 0,
    // InterstitialLoaded is 5.
    static const char* const names[] = {
        "BannerLoaded", "BannerLoadFailed", "BannerOpened", "BannerOpenFailed", "BannerClosed",
        "InterstitialLoaded", "InterstitialLoadFailed", "InterstitialOpened",
        "InterstitialOpenFailed", "InterstitialClosed",
        "RewardedLoaded", "RewardedLoadFailed", "RewardedOpened", "RewardedOpenFailed",
        "RewardedClosed", "RewardedEarned",
        "RewardedInterstitialLoaded", "RewardedInterstitialLoadFailed",
        "RewardedInterstitialOpened", "RewardedInterstitialOpenFailed",
        "RewardedInterstitialClosed", "RewardedInterstitialEarned",
        "AppOpenLoaded", "AppOpenLoadFailed", "AppOpenOpened", "AppOpenOpenFailed", "AppOpenClosed",
        "NativeLoaded", "NativeLoadFailed"};
    // Stops the build when a name is added on one side only; two swapped names would still
    // compile.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(AdNotification::Count));
    int i = static_cast<int>(n);
    // Count is out of range too, so a default AdEvent prints as "?".
    return i >= 0 && i < static_cast<int>(AdNotification::Count) ? names[i] : "?";
}

// Code 204 with the message "No fill" gives "204 (No fill)".
std::string AdError::text() const { return std::to_string(code) + " (" + message + ")"; }

}  // namespace engine::services
