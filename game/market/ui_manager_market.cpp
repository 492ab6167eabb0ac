/*
 * Entering and leaving the market each take two steps: the button handler does what must happen at
 * once and schedules a delayed call, which then swaps cameras, room and screens. Between them the
 * page buttons show one page at a time. The pause flag goes up with the entry press and comes down
 * only when the exit swap runs. All state sits in the UI_Manager, and while the tutorial runs
 * these handlers also move its pointers along.
 */
#include "game/market/ui_manager_market.h"

#include <string>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/frontend/wall_clock.h"
#include "game/player/player_tps_controller.h"

NIMBUS_REGISTER(UI_Manager_Market) {
    using M = UI_Manager_Market;
    t.field("manager", &M::manager);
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
void set_camera(const engine::Ref<engine::Camera>& ref, bool on) {
    if (engine::Camera* cam = ref.get()) cam->set_enabled(on);
}
int balance() {
    return Save_Playerpref::Get_Save_int(Enum_save_var::score);
}
}  // namespace

void UI_Manager_Market::awake() {
    // A manager that is already set is kept. If none is found here either, the handlers below
    // return without doing anything.
    if (!manager) manager = game_object()->get_component<UI_Manager>();
}

void UI_Manager_Market::market_btn_click() {
    UI_Manager* m = manager.get();
    // A second tap before the swap is the same entry: no second interstitial or tutorial gift.
    if (m == nullptr || is_invoking("aftersometime")) return;
    if (Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get())
        hero->cross_instant_action_panel();
    // Set before the delay rather than in aftersometime, so the flag already holds while the swap
    // is pending.
    Pause_functionality::pause = true;
    m->show_interstetial();
    // The delay runs in scaled time: at a time scale of 0.5, 0.1 seconds last 0.2 real seconds.
    invoke("aftersometime", kSwapDelay);
}

void UI_Manager_Market::aftersometime() {
    UI_Manager* m = manager.get();
    if (m == nullptr) return;
    set_active(m->pausepanel, false);
    set_active(m->settings_panel, false);
    set_active(m->market_room_with_cam, true);
    set_camera(m->player_cam, false);
    set_active(m->selection_ui, false);
    if (Tutorial_ingame::tutorial_mode) {
        set_active(m->market_button_guidence, false);
        Cash_Manager::add_to_balance(kTutorialGift);
        set_active(m->Guns_selection_guidence, true);
    }
    set_active(m->market_ui, true);
    // Read after the tutorial gift has been added, so the text is not made from the balance before
    // it.
    set_text(m->total_score_market, "$" + std::to_string(balance()));
    // Seeding from the clock ties the offer to the moment of entry instead of to earlier draws.
    engine::random::seed(wall_clock_millisecond());
    // The offer is stored on the manager and the label is built from that same number, so a draw
    // of 250 reads "+250$".
    m->random_int_value = engine::random::range(UI_Manager::kOfferMin, UI_Manager::kOfferEnd);
    set_text(m->text_mesh_reward_money_decide_text_market,
             "+" + std::to_string(m->random_int_value) + "$");
}

void UI_Manager_Market::show_page(const engine::Ref<GameObject>& page) {
    UI_Manager* m = manager.get();
    if (m == nullptr) return;
    // Pages are told apart by address, not by the object they refer to. The argument must
    // therefore be the manager's own field: a copy of the reference would match none of the three,
    // and all pages would be hidden.
    for (const engine::Ref<GameObject>* p :
         {&m->guns_system, &m->melee_combat_system, &m->clothes_system})
        set_active(*p, p == &page);
}

void UI_Manager_Market::guns_button_clicked() {
    UI_Manager* m = manager.get();
    if (m == nullptr) return;
    // The pointer moves on only while it is showing, so later clicks in the tutorial just open the
    // page.
    if (Tutorial_ingame::tutorial_mode && showing(m->Guns_selection_guidence)) {
        set_active(m->Guns_selection_guidence, false);
        set_active(m->pistol_btn_guidence, true);
    }
    show_page(m->guns_system);
}

void UI_Manager_Market::clothes_button_clicked() {
    // The manager is checked here as well as in show_page, because its field is read before that
    // call is made.
    if (UI_Manager* m = manager.get()) show_page(m->clothes_system);
}
void UI_Manager_Market::Melee_Combat_button_clicked() {
    if (UI_Manager* m = manager.get()) show_page(m->melee_combat_system);
}

void UI_Manager_Market::Market_Exit_btn() {
    UI_Manager* m = manager.get();
    if (m == nullptr || is_invoking("market_exit_btn_time")) return;  // the same exit, tapped twice
    if (Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get())
        hero->show_score_or_money();
    set_text(m->total_score_pausepanel, "$" + std::to_string(m->getting_score));
    // The tutorial advances on the press itself, before the room is swapped out.
    if (Tutorial_ingame::tutorial_mode) {
        set_active(m->market_exit_btn_guidence, false);
        if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
            tut->next_tutorial(3);
    }
    invoke("market_exit_btn_time", kSwapDelay);
}

void UI_Manager_Market::market_exit_btn_time() {
    UI_Manager* m = manager.get();
    if (m == nullptr) return;
    engine::time::set_time_scale(1);
    // Must follow the line above, since the step is computed from the scale: 1 * 0.02 gives 0.02
    // seconds. In the other order a scale still slowed to 0.5 would leave a step of 0.01.
    engine::time::set_fixed_delta_time(engine::time::time_scale() * 0.02f);
    Pause_functionality::pause = false;
    set_active(m->market_room_with_cam, false);
    set_camera(m->player_cam, true);
    set_active(m->selection_ui, true);
    // Shown before the pages are hidden so their deactivation runs, then the screen goes.
    set_active(m->market_ui, true);
    set_active(m->guns_system, false);
    set_active(m->melee_combat_system, false);
    set_active(m->clothes_system, false);
    set_active(m->market_ui, false);
}
