#pragma once
// The hero's health and money: the stored maximum health, the bar, the defeat and the two ways
// back (a rewarded ad or 1000 money, then two seconds before the hero stands at home again),
// the menu and store-page buttons, the money pickups and their floating notices, and the money
// displays refreshed from the settings store.
//
// The revival buttons act only while the hero lies defeated with no revival under way, so a
// second tap neither charges twice nor revives twice; a pickup pays once however many of the
// hero's colliders enter it.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "game/player/ref_helpers.h"

class RagdollHelper;

class Hero_Health {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static constexpr std::int32_t kRevivalPrice = 1000;  // money
    static constexpr float kRevivalDelay = 2.0f;         // game seconds until Restart
    static constexpr float kMoneyNoticeSeconds = 1.0f;
    static constexpr float kMenuDelay = 1.0f;

    float player_health = 0;                           // scene start value
    std::int32_t default_saved_health = 0;             // maximum; stored under "health"
    engine::Ref<engine::Text> total_health_text_show;  // scene: the maximum and "%"
    engine::Ref<engine::Image> player_health_bar;      // scene
    std::vector<GameObjectRef> money_informer_text;    // scene: floating money notices
    GameObjectRef lose_panel;                          // scene: the defeat panel
    engine::Ref<engine::Button> retrieve_money_btn;    // scene: revive for money
    engine::Vec3 player_default_home_pos;      // the hero's position at start-up; revival returns
    std::int32_t how_much_person_can_pay = 0;  // money of the last defeated character
    std::int32_t getting_score = 0;            // working copy of the money balance
    engine::Ref<engine::Text> total_score_market, total_score_gameplay;  // scene
    // Called with the controller as a revival starts (the car sequence puts the hero on foot).
    void (*revival_starts)(engine::Behaviour* owner) = nullptr;

    // Start-up: where a revival returns to, the stored maximum or the scene's start value
    // truncated (shown with "%"). A revival in progress when the last visit ended is over.
    void start_visit(engine::Vec3 home);
    // Both money displays show "$" and the stored balance (every frame: a purchase anywhere
    // shows on the next one).
    void show_score_or_money();

    bool defeated() const { return player_health <= 0.0f; }
    // Defeated and no revival under way: the only time the revival buttons do anything.
    bool can_revive() const;

    // Damage taken, down to 0 at the least; at 0 the hero is defeated (ragdoll, panel, native
    // ad, the money button usable only with 1000), again at every further hit. Returns the
    // health left.
    float player_health_functionality(int damage, RagdollHelper* ragdoll);
    // Defeat panel: a ready rewarded ad is shown and the revival follows on the next frame.
    void Retrieve_With_Rewarded_video(const Hero_Parts& p);
    // The delayed call after the ad: the camera stops following and the hero revives.
    void test_reward(const Hero_Parts& p, RagdollHelper* ragdoll);
    // Defeat panel: an interstitial, then the revival for 1000 when the balance has it.
    void Retrieve_with_money(const Hero_Parts& p, RagdollHelper* ragdoll);
    // Full health, the body back to animation, `retrieve_now` set, Restart in two seconds.
    void retrieve_ragdoll(const Hero_Parts& p, RagdollHelper* ragdoll);
    // The hero at home, the camera following again, the revival over; the panel hides only
    // when the hero is still alive (defeated again meanwhile, it keeps its way back).
    void Restart(const Hero_Parts& p);
    // Menu button: an interstitial, then wait_menu after a second.
    void menu(const Hero_Parts& p);
    // Unpaused, and the main menu (the play scene again while the game has no menu scene).
    void wait_menu();
    // The app's own page in the store.
    void RateUs();

    // A collider tagged "Money" entered: paid once, the notice shown, the pickup destroyed.
    void money_pickup(engine::Collider& pickup, const Hero_Parts& p, engine::AudioSource* audio2,
                      const engine::Ref<engine::AudioClip>& sound);
    // The floating notice: the first hidden one shows "+amount$" for a second.
    engine::Routine money_informer_iterator();
};
