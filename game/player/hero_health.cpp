/*
 * Tracks the hero's health and money and drives what follows a defeat: the lose panel, a revival
 * by advert or by payment, or the way back to the menu. Both revivals meet in retrieve_ragdoll,
 * which refills health and raises player_shared.retrieve_now; the delayed Restart lowers it again.
 * Delayed steps are invoked on the owner by name, so those names must match what the owner can
 * run. The saved score is the real balance, and getting_score is a copy reread before each change.
 */
#include "game/player/hero_health.h"

#include <algorithm>
#include <string>

#include "engine/core/scene.h"
#include "engine/services/ad_sdk.h"
#include "engine/services/platform.h"
#include "game/ads/ads_controller.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_shared.h"

using namespace engine;

namespace {
constexpr const char* kMenuScene = "Menu";
constexpr const char* kPlayScene = "first";
}  // namespace

void Hero_Health::start_visit(Vec3 home) {
    // This flag is shared state and could still be raised if the last visit ended before Restart
    // ran, which would block every revival.
    player_shared.retrieve_now = false;
    player_default_home_pos = home;
    // A stored 0 cannot be told from a missing value: both keep the scene's value.
    if (int h = Save_Playerpref::Get_Save_int("health"); h != 0) {
        default_saved_health = h;
        player_health = static_cast<float>(h);
    } else {
        // A scene value of 120.5 gives a maximum of 120, while player_health keeps the fraction.
        default_saved_health = static_cast<std::int32_t>(player_health);  // truncated
    }
    if (Text* t = total_health_text_show.get())
        t->set_text(std::to_string(default_saved_health) + "%");
}

void Hero_Health::show_score_or_money() {
    // Reads the saved score, so a caller that changes the balance must save it before calling
    // this.
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    const std::string shown = "$" + std::to_string(getting_score);
    if (Text* t = total_score_market.get()) t->set_text(shown);
    if (Text* t = total_score_gameplay.get()) t->set_text(shown);
}

bool Hero_Health::can_revive() const {
    // The flag matters when the hero is struck down again between a revival and its Restart: he is
    // defeated, but a second revival has to wait.
    return defeated() && !player_shared.retrieve_now;
}

float Hero_Health::player_health_functionality(int damage, RagdollHelper* ragdoll) {
    // Health stops at 0: the officers may keep shooting a fallen hero, and every such hit
    // defeats him again, but health below nothing means nothing and the report would show it.
    player_health = std::max(player_health - static_cast<float>(damage), 0.0f);
    // The bar shows a share of the maximum, so 75 of 150 fills half. The test avoids dividing by a
    // maximum of 0.
    if (Image* bar = player_health_bar.get())
        bar->set_fill_amount(default_saved_health > 0
                                 ? player_health / static_cast<float>(default_saved_health)
                                 : 0.0f);
    if (defeated()) {
        if (ragdoll) ragdoll->ragdolled = true;
        player_detail::set_active(lose_panel, true);
        AdsController::Instance().ShowNativeAd();
        getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
        if (Button* b = retrieve_money_btn.get())
            b->set_interactable(getting_score >= kRevivalPrice);
    }
    return player_health;
}

void Hero_Health::Retrieve_With_Rewarded_video(const Hero_Parts& p) {
    AdsController::Instance().HideNativeAd();
    if (!can_revive()) return;
    // The revival pays no money: "Reward" is cleared before the ad shows.
    if (!AdsController::Instance().ShowRewarded(0)) return;
    if (p.owner) p.owner->invoke("test_reward", 0.0f);
}

void Hero_Health::test_reward(const Hero_Parts& p, RagdollHelper* ragdoll) {
    // A second ad shown before the first revival began schedules a second call: one revives.
    if (!can_revive()) return;
    // Clears the camera's target until Restart points it back at the hero. The cast gives the null
    // a definite pointer type for the call.
    if (p.rig) p.rig->SetTarget(static_cast<GameObject*>(nullptr));
    retrieve_ragdoll(p, ragdoll);
}

void Hero_Health::Retrieve_with_money(const Hero_Parts& p, RagdollHelper* ragdoll) {
    services::ads().show_interstitial();
    AdsController::Instance().HideNativeAd();
    if (!can_revive()) return;
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    // The button's state was set at the moment of defeat, so the balance is checked again here. A
    // score equal to the price is enough and leaves 0.
    if (getting_score < kRevivalPrice) return;
    // Paid before the revival starts. A repeated press is not charged again, because after
    // retrieve_ragdoll can_revive is false.
    Save_Playerpref::Save_int(Enum_save_var::score, getting_score - kRevivalPrice);
    show_score_or_money();
    if (p.rig) p.rig->SetTarget(static_cast<GameObject*>(nullptr));
    retrieve_ragdoll(p, ragdoll);
}

void Hero_Health::retrieve_ragdoll(const Hero_Parts& p, RagdollHelper* ragdoll) {
    if (revival_starts && p.owner) revival_starts(p.owner);
    player_health = static_cast<float>(default_saved_health);
    // Zero damage just redraws the bar. Health must be refilled first, or this call would find the
    // hero still at 0 and run the defeat steps again.
    player_health_functionality(0, ragdoll);
    if (ragdoll) ragdoll->player_retrive();  // the body's own get-up back to animation
    player_shared.retrieve_now = true;
    if (p.owner) p.owner->invoke("Restart", kRevivalDelay);
}

void Hero_Health::Restart(const Hero_Parts& p) {
    if (p.self) p.self->set_position(player_default_home_pos);
    // The panel stays up if he was defeated again during the delay, so he can still choose a
    // revival from it.
    if (!defeated()) player_detail::set_active(lose_panel, false);
    if (p.rig && p.self) p.rig->SetTarget(p.self->game_object());
    // Lowered at the end, which lets can_revive accept a new defeat.
    player_shared.retrieve_now = false;
}

void Hero_Health::menu(const Hero_Parts& p) {
    if (p.owner) p.owner->invoke("wait_menu", kMenuDelay);
    services::ads().show_interstitial();
}

void Hero_Health::wait_menu() {
    // The pause flag is static and outlives the scene, so it is cleared before the next one loads.
    Pause_functionality::pause = false;
    scenes::load(scenes::has_scene(kMenuScene) ? kMenuScene : kPlayScene);
}

void Hero_Health::RateUs() {
    services::open_url(services::links::store_page());
}

void Hero_Health::money_pickup(Collider& pickup, const Hero_Parts& p, AudioSource* audio2,
                               const Ref<AudioClip>& sound) {
    GameObject* money = pickup.game_object();
    // Switched off before the credit: a second collider of the hero entering in the same step
    // finds it inactive and is paid nothing.
    if (!money || !money->active_self()) return;
    money->set_active(false);
    player_detail::play_on(audio2, sound);
    getting_score = Save_Playerpref::Get_Save_int(Enum_save_var::score) + how_much_person_can_pay;
    Save_Playerpref::Save_int(Enum_save_var::score, getting_score);
    // Run by the owner rather than the pickup, which is destroyed just below.
    if (p.owner) p.owner->start_routine(money_informer_iterator());
    show_score_or_money();
    engine::destroy(money);
}

Routine Hero_Health::money_informer_iterator() {
    GameObject* notice = nullptr;
    for (const GameObjectRef& r : money_informer_text) {
        // Takes the first notice not in use. When all are showing, the money is still credited but
        // no new notice appears.
        if (r && !r->active_self()) {
            notice = r.get();
            break;
        }
    }
    if (!notice) co_return;
    // The notice may be destroyed during the wait, so the code after it uses this weak handle
    // instead of the raw pointer.
    GameObjectRef held = notice;
    if (Text* t = notice->get_component_in_children<Text>(true))
        t->set_text("+" + std::to_string(how_much_person_can_pay) + "$");
    notice->set_active(true);
    co_await WaitForSeconds(kMoneyNoticeSeconds);
    player_detail::set_active(held, false);
}
