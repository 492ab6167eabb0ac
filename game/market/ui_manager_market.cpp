#include "game/market/ui_manager_market.h"

#include <string>

#include "engine/core/field_value.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/services/ad_sdk.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/frontend/wall_clock.h"
#include "game/player/player_tps_controller.h"

NIMBUS_REGISTER(UI_Manager_Market) {
    using M = UI_Manager_Market;
    t.field("market_button_guidence", &M::market_button_guidence)
        .field("Guns_selection_guidence", &M::Guns_selection_guidence)
        .field("pistol_btn_guidence", &M::pistol_btn_guidence)
        .field("market_exit_btn_guidence", &M::market_exit_btn_guidence)
        .field("pausepanel", &M::pausepanel)
        .field("settings_panel", &M::settings_panel)
        .field("player_cam", &M::player_cam)
        .field("selection_ui", &M::selection_ui)
        .field("market_room_with_cam", &M::market_room_with_cam)
        .field("market_ui", &M::market_ui)
        .field("clothes_system", &M::clothes_system)
        .field("guns_system", &M::guns_system)
        .field("melee_combat_system", &M::melee_combat_system)
        .field("total_score_pausepanel", &M::total_score_pausepanel)
        .field("total_score_market", &M::total_score_market)
        .field("text_mesh_reward_money_decide_text_market",
               &M::text_mesh_reward_money_decide_text_market)
        .field("random_int_value", &M::random_int_value)
        .field("getting_score", &M::getting_score);
    t.method("market_btn_click", &M::market_btn_click)
        .method("guns_button_clicked", &M::guns_button_clicked)
        .method("clothes_button_clicked", &M::clothes_button_clicked)
        .method("Melee_Combat_button_clicked", &M::Melee_Combat_button_clicked)
        .method("Market_Exit_btn", &M::Market_Exit_btn)
        .method("aftersometime", &M::aftersometime)
        .method("market_exit_btn_time", &M::market_exit_btn_time);
}

namespace {
using engine::GameObject;

void set_active(const engine::Ref<GameObject>& ref, bool on) {
    if (GameObject* go = ref.get()) go->set_active(on);
}
bool showing(const engine::Ref<GameObject>& ref) {
    const GameObject* go = ref.get();
    return go != nullptr && go->active_self();
}
void set_text(const engine::Ref<engine::Text>& ref, const std::string& s) {
    if (engine::Text* t = ref.get()) t->set_text(s);
}
int balance() {
    return Save_Playerpref::Get_Save_int(Enum_save_var::score);
}

// The same range as every money offer of the game: 500 to 1999.
constexpr int kOfferMin = 500, kOfferEnd = 2000;
}  // namespace

void UI_Manager_Market::update() {
    getting_score = balance();
    set_text(total_score_market, "$" + std::to_string(getting_score));
}

void UI_Manager_Market::market_btn_click() {
    if (Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get())
        hero->cross_instant_action_panel();
    Pause_functionality::pause = true;
    engine::services::ads().show_interstitial();
    invoke("aftersometime", kSwapDelay);
}

void UI_Manager_Market::aftersometime() {
    set_active(pausepanel, false);
    set_active(settings_panel, false);
    set_active(market_room_with_cam, true);
    if (engine::Camera* cam = player_cam.get()) cam->set_enabled(false);
    set_active(selection_ui, false);
    if (Tutorial_ingame::tutorial_mode) {
        set_active(market_button_guidence, false);
        Cash_Manager::add_to_balance(kTutorialGift);
        set_active(Guns_selection_guidence, true);
    }
    set_active(market_ui, true);
    set_text(total_score_market, "$" + std::to_string(balance()));
    engine::random::seed(wall_clock_millisecond());
    random_int_value = engine::random::range(kOfferMin, kOfferEnd);
    set_text(text_mesh_reward_money_decide_text_market,
             "+" + std::to_string(random_int_value) + "$");
    share_offer_with_hud();
}

void UI_Manager_Market::share_offer_with_hud() {
    for (engine::Component* c : game_object()->get_components<engine::Component>()) {
        if (c == this || c->type().name != "UI_Manager") continue;
        c->type().for_each_field([&](const engine::FieldInfo& f) {
            if (f.name == "random_int_value" && f.set)
                f.set(c, engine::FieldValue{random_int_value});
        });
    }
}

void UI_Manager_Market::show_page(GameObject* page) {
    for (const engine::Ref<GameObject>* p : {&guns_system, &melee_combat_system, &clothes_system})
        if (GameObject* go = p->get()) go->set_active(go == page);
}

void UI_Manager_Market::guns_button_clicked() {
    if (Tutorial_ingame::tutorial_mode && showing(Guns_selection_guidence)) {
        set_active(Guns_selection_guidence, false);
        set_active(pistol_btn_guidence, true);
    }
    show_page(guns_system.get());
}

void UI_Manager_Market::clothes_button_clicked() {
    show_page(clothes_system.get());
}
void UI_Manager_Market::Melee_Combat_button_clicked() {
    show_page(melee_combat_system.get());
}

void UI_Manager_Market::Market_Exit_btn() {
    if (Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get())
        hero->show_score_or_money();
    set_text(total_score_pausepanel, "$" + std::to_string(getting_score));
    if (Tutorial_ingame::tutorial_mode) {
        set_active(market_exit_btn_guidence, false);
        if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
            tut->next_tutorial(3);
    }
    invoke("market_exit_btn_time", kSwapDelay);
}

void UI_Manager_Market::market_exit_btn_time() {
    engine::time::set_time_scale(1);
    engine::time::set_fixed_delta_time(engine::time::time_scale() * 0.02f);
    Pause_functionality::pause = false;
    set_active(market_room_with_cam, false);
    if (engine::Camera* cam = player_cam.get()) cam->set_enabled(true);
    set_active(selection_ui, true);
    // Shown before the pages are hidden so their deactivation runs, then the screen goes.
    set_active(market_ui, true);
    set_active(guns_system, false);
    set_active(melee_combat_system, false);
    set_active(clothes_system, false);
    set_active(market_ui, false);
}
