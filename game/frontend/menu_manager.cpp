/*
 * Runs the main menu: start brings up the ads, begins the analytics check, draws a random money
 * offer and selects quality level 0, and the button handlers take over from there. Consent is one
 * stored string. Both the end of the check and the yes button can switch collection on, so the
 * order in which they happen does not matter. The balance is read from the settings store every
 * frame, so a change made elsewhere shows without any notification.
 */
#include "game/frontend/menu_manager.h"

#include <string>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/platform.h"
#include "game/ads/ads_controller.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/wall_clock.h"

using namespace engine::services;

NIMBUS_REGISTER(menu_manager) {
    t.field("getting_score", &menu_manager::getting_score)
        .field("random_int_value", &menu_manager::random_int_value)
        .field("text_mesh_money_score", &menu_manager::text_mesh_money_score)
        .field("text_mesh_reward_money_decide_text", &menu_manager::text_mesh_reward_money_decide_text)
        .field("settings_panel", &menu_manager::settings_panel)
        .field("audio_source", &menu_manager::audio_source)
        .field("btn_sound_clip", &menu_manager::btn_sound_clip)
        .field("loading_panel", &menu_manager::loading_panel)
        .field("gdpr_panel", &menu_manager::gdpr_panel);
    // The name "test" must stay in step with the invoke call in show_rewarded_to_collect_money,
    // which refers to it as text.
    t.method("Play_btn", &menu_manager::Play_btn)
        .method("gdpr_yes", &menu_manager::gdpr_yes)
        .method("MoreApps", &menu_manager::MoreApps)
        .method("RateUs", &menu_manager::RateUs)
        .method("privacy_policy_btn", &menu_manager::privacy_policy_btn)
        .method("youtube_sharing_btn", &menu_manager::youtube_sharing_btn)
        .method("Exit_Game", &menu_manager::Exit_Game)
        .method("Settings_btn", &menu_manager::Settings_btn)
        .method("Exit_Settings_btn", &menu_manager::Exit_Settings_btn)
        .method("great_quality_seeting", &menu_manager::great_quality_seeting)
        .method("normal_quality_seeting", &menu_manager::normal_quality_seeting)
        .method("low_quality_seeting", &menu_manager::low_quality_seeting)
        .method("verylow_quality_seeting", &menu_manager::verylow_quality_seeting)
        .method("show_rewarded_to_collect_money", &menu_manager::show_rewarded_to_collect_money)
        .method("play_btn_sound", &menu_manager::play_btn_sound)
        .method("test", &menu_manager::test);
}

bool menu_manager::consent_stored() {
    // Consent is stored as the key's own text, so only an exact match counts; a missing entry
    // reads as an empty string and means no answer yet.
    return Save_Playerpref::Get_Save_string(kConsentKey) == kConsentKey;
}

void menu_manager::start() {
    AdsController::Instance().InitializeAds();
    ads().load_app_open();
    ads().show_app_open();
    AdsController::Instance().ShowNativeAd();

    // Collection waits for the player's answer: without it the check's end switches nothing on.
    analytics_check_ = analytics().check_and_fix_dependencies();
    // The answer is read when the check ends, not when it starts, so a yes given in between
    // counts. The callback captures nothing and so does not depend on this menu still existing.
    // The status is not looked at.
    analytics_check_->on_complete([](DependencyStatus) {
        if (consent_stored()) analytics().set_collection_enabled(true);
    });

    show_money();

    // Seeding has to come before the draw, or the offer would not depend on the clock.
    engine::random::seed(wall_clock_millisecond());
    random_int_value = engine::random::range(kOfferMin, kOfferEnd);
    if (engine::Text* t = text_mesh_reward_money_decide_text.get())
        t->set_text("+" + std::to_string(random_int_value) + "$");

    // Any stored text hides the panel, whereas collection needs the exact text tested in
    // consent_stored.
    if (!Save_Playerpref::Get_Save_string(kConsentKey).empty())
        if (engine::GameObject* p = gdpr_panel.get()) p->set_active(false);

    // Goes through set_quality, so it also closes the settings panel if the scene left it open.
    great_quality_seeting();
}

void menu_manager::update() { show_money(); }

void menu_manager::show_money() {
    // The two money texts place the sign differently: a balance of 1500 shows as "$1500", an offer
    // of 1500 as "+1500$".
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    if (engine::Text* t = text_mesh_money_score.get()) t->set_text("$" + std::to_string(getting_score));
}

void menu_manager::Play_btn() {
    // Switching off the menu's own object does not cut this call short; the lines below still run.
    // The loading panel comes on next, and its loader begins the scene load when it starts.
    game_object()->set_active(false);
    if (engine::GameObject* p = loading_panel.get()) p->set_active(true);
    AdsController::Instance().HideNativeAd();
    ads().show_interstitial();
}

void menu_manager::gdpr_yes() {
    if (engine::GameObject* p = gdpr_panel.get()) p->set_active(false);
    // Must come before the test below: a check that ends later finds consent only through this
    // stored text.
    Save_Playerpref::Save_string(kConsentKey, kConsentKey);
    ads().set_gdpr_consent(true);
    // A check still running switches collection on when it ends (it reads the stored answer).
    if (analytics_check_ && analytics_check_->is_done()) analytics().set_collection_enabled(true);
}

void menu_manager::MoreApps() { open_url(links::maker_page()); }
void menu_manager::RateUs() { open_url(links::store_page()); }
void menu_manager::privacy_policy_btn() { open_url(links::privacy_policy()); }
void menu_manager::youtube_sharing_btn() { open_url(links::video_channel()); }
void menu_manager::Exit_Game() { quit_app(); }

void menu_manager::Settings_btn() {
    if (engine::GameObject* p = settings_panel.get()) p->set_active(true);
}
void menu_manager::Exit_Settings_btn() {
    if (engine::GameObject* p = settings_panel.get()) p->set_active(false);
}

// Nothing is saved: the menu starts at level 0 every time.
void menu_manager::set_quality(int level) {
    engine::time::set_quality_level(level);
    // Picking a level also closes the settings panel, so the quality buttons need no separate exit
    // press.
    Exit_Settings_btn();
}
void menu_manager::great_quality_seeting() { set_quality(0); }
void menu_manager::normal_quality_seeting() { set_quality(1); }
void menu_manager::low_quality_seeting() { set_quality(2); }
void menu_manager::verylow_quality_seeting() { set_quality(3); }

void menu_manager::show_rewarded_to_collect_money() {
    // The offer amount is handed over with the request. On false nothing is scheduled, so test
    // does not run and no reward is stored from here.
    if (!AdsController::Instance().ShowRewarded(random_int_value)) return;
    invoke("test", 0.0f);
}

// Writes under the reward key, not the money key, so this call leaves the displayed balance alone.
// It overwrites: with an offer of 500, a second run leaves 500 and not 1000.
void menu_manager::test() { Save_Playerpref::Save_int(kRewardKey, random_int_value); }

void menu_manager::play_btn_sound() {
    // Without an audio source the press is simply silent.
    if (engine::AudioSource* s = audio_source.get()) s->play_one_shot(btn_sound_clip.get());
}
