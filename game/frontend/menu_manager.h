#pragma once
// The main menu of the menu scene: starts the ad SDK and the analytics, shows the money balance
// and a rewarded money offer, asks once for consent, switches the four graphics-quality levels
// and opens the outside pages. Its Play button hands over to the loading panel.
//
// Consent: analytics collection is switched on only once the player's answer is stored ("gdpr"
// = "gdpr"), at start-up when it already is, otherwise when the consent button is pressed; the
// answer reaches the ad SDK at that moment too, not only at the next start.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/services/analytics.h"
#include "engine/ui/widgets.h"

class menu_manager : public engine::Behaviour {
    NIMBUS_COMPONENT(menu_manager, engine::Behaviour)
public:
    static inline constexpr const char* kConsentKey = "gdpr";
    static inline constexpr const char* kRewardKey = "Reward";
    // The money offer: a whole number from 500 to 1999.
    static inline constexpr int kOfferMin = 500;
    static inline constexpr int kOfferEnd = 2000;

    int getting_score = 0;     // the money balance read at the last frame update
    int random_int_value = 0;  // the money amount offered for a rewarded ad
    engine::Ref<engine::Text> text_mesh_money_score;
    engine::Ref<engine::Text> text_mesh_reward_money_decide_text;
    engine::Ref<engine::GameObject> settings_panel;
    engine::Ref<engine::AudioSource> audio_source;
    engine::Ref<engine::AudioClip> btn_sound_clip;
    engine::Ref<engine::GameObject> loading_panel;  // carries the loader; inactive at load
    engine::Ref<engine::GameObject> gdpr_panel;     // the consent panel; active at load

    void start() override;
    void update() override;

    // Button handlers.
    void Play_btn();
    void gdpr_yes();
    void MoreApps();
    void RateUs();
    void privacy_policy_btn();
    void youtube_sharing_btn();
    void Exit_Game();
    void Settings_btn();
    void Exit_Settings_btn();
    void great_quality_seeting();
    void normal_quality_seeting();
    void low_quality_seeting();
    void verylow_quality_seeting();
    void show_rewarded_to_collect_money();
    void play_btn_sound();
    // Reached as a delayed call after a rewarded ad is shown: stores the offer under "Reward".
    void test();

    static bool consent_stored();

private:
    void set_quality(int level);
    void show_money();
    std::shared_ptr<engine::services::DependencyCheck> analytics_check_;
};
