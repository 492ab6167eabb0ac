// The market's way in and out (the swap a tenth of a second after the button, the exit
// reversing it), the tutorial's gift on every entry, the page tabs and the gun buttons.
#include <string>
#include <vector>

#include "game/frontend/pause_functionality.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/market/gun_on.h"
#include "game/market/ui_manager_market.h"
#include "market_fixture.h"

namespace markettest {
namespace {

// The first fixture wires plain objects into UI_Manager, while the presses go to UI_Manager_Market
// on the same object, which works on those fields. Entering and leaving both set off a delayed
// swap, so the tests run frames after each press and then compare the whole screen with in_market
// or in_play. The second fixture builds three gun buttons that know their own panel and the other
// two. Tutorial_ingame::tutorial_mode is static and decides in both whether pointers move, and in
// the market whether money is given.
struct MarketScreensTest : MarketFixture {
    GameObject *room = object("market_room_with_cam", false), *controls = object("selection_ui");
    GameObject *pausepanel = object("pausepanel"), *settings = object("settings_panel");
    GameObject* market_ui = object("market_ui", false);
    GameObject *guns = object("guns_system"), *melee = object("melee_combat_system", false),
               *clothes = object("clothes_system", false);
    // The market and exit pointers start visible, the guns and pistol ones hidden: the opposite of
    // what the tutorial makes of them, so each change can be seen.
    GameObject *market_pointer = object("market_button_guidence"),
               *guns_pointer = object("Guns_selection_guidence", false),
               *pistol_pointer = object("pistol_btn_guidence", false),
               *exit_pointer = object("market_exit_btn_guidence");
    engine::Camera* play_cam = object("play camera")->add_component<engine::Camera>();
    engine::Text* market_money = object("total_score_market")->add_component<engine::Text>();
    engine::Text* pause_money = object("total_score_pausepanel")->add_component<engine::Text>();
    engine::Text* offer = object("offer")->add_component<engine::Text>();
    GameObject* manager_object = object("UI_Manager");
    // Members are initialised in declaration order, so manager_object has to stay above the two
    // components added to it.
    UI_Manager* m = manager_object->add_component<UI_Manager>();
    UI_Manager_Market* market = manager_object->add_component<UI_Manager_Market>();

    MarketScreensTest() {
        // The pages hang under market_ui but keep their own active flags, and it is those flags
        // the tests read.
        for (GameObject* page : {guns, melee, clothes})
            page->transform().set_parent(&market_ui->transform());
        m->market_room_with_cam = room;
        m->selection_ui = controls;
        m->pausepanel = pausepanel;
        m->settings_panel = settings;
        m->market_ui = market_ui;
        m->guns_system = guns;
        m->melee_combat_system = melee;
        m->clothes_system = clothes;
        m->market_button_guidence = market_pointer;
        m->Guns_selection_guidence = guns_pointer;
        m->pistol_btn_guidence = pistol_pointer;
        m->market_exit_btn_guidence = exit_pointer;
        m->player_cam = play_cam;
        m->total_score_market = market_money;
        m->total_score_pausepanel = pause_money;
        m->text_mesh_reward_money_decide_text_market = offer;
    }
    // Not the plain opposite of in_play: a half-finished swap satisfies neither, so it fails
    // whichever one a test expects.
    bool in_market() const {
        return room->active_self() && !play_cam->enabled() && !controls->active_self() &&
               market_ui->active_self();
    }
    bool in_play() const {
        return !room->active_self() && play_cam->enabled() && controls->active_self() &&
               !market_ui->active_self();
    }
    // 0.2 s is twice the swap's delay at normal speed. A test that slows time has to do so after
    // entering.
    void enter() {
        market->market_btn_click();
        seconds(0.2f);
    }
};

TEST_F(MarketScreensTest, TheButtonPausesAtOnceAndSwapsToTheRoomATenthOfASecondLater) {
    set_balance(1200);
    engine::time::set_time_scale(1);
    market->market_btn_click();
    EXPECT_TRUE(Pause_functionality::pause);
    // Three frames in, the pause flag is set but the screen has not changed yet.
    seconds(0.05f);
    EXPECT_TRUE(in_play());
    EXPECT_TRUE(pausepanel->active_self());
    // Four more frames make seven, about 0.117 s, just past the delay.
    seconds(0.07f);
    EXPECT_TRUE(in_market());
    EXPECT_FALSE(pausepanel->active_self());
    EXPECT_FALSE(settings->active_self());
    // The pause flag alone holds the world: the time scale is untouched.
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_EQ(market_money->text, "$1200");
    EXPECT_GE(m->random_int_value, 500);
    EXPECT_LT(m->random_int_value, 2000);
    // The text must show the very number that was drawn: 750 would read "+750$".
    EXPECT_EQ(offer->text, "+" + std::to_string(m->random_int_value) + "$");
    // Outside the tutorial nothing is handed out and no pointer moves.
    EXPECT_EQ(balance(), 1200);
    EXPECT_TRUE(market_pointer->active_self());
    EXPECT_FALSE(guns_pointer->active_self());
}

TEST_F(MarketScreensTest, TheExitReversesTheSwapAfterATenthOfASecondAndRestoresTheWorldSpeed) {
    set_balance(700);
    enter();
    // Leaves a page other than guns open, so the exit has to close whichever one is showing.
    market->Melee_Combat_button_clicked();
    // A slow-down left behind is undone on the way out; the delay itself runs in game time.
    engine::time::set_time_scale(0.5f);
    // Half of the normal 0.02 s step, matching the halved time scale; the exit has to restore
    // both.
    engine::time::set_fixed_delta_time(0.01f);
    market->Market_Exit_btn();
    // The pause panel's money is refreshed by the press itself, ahead of the delayed swap.
    EXPECT_EQ(pause_money->text, "$700");
    // At half speed 0.15 s is 0.075 s of game time, short of the tenth. The next 0.1 s brings it
    // to 0.125 s and the swap happens.
    seconds(0.15f);
    EXPECT_TRUE(in_market());
    EXPECT_TRUE(Pause_functionality::pause);
    seconds(0.1f);
    EXPECT_TRUE(in_play());
    EXPECT_FALSE(Pause_functionality::pause);
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.02f);
    for (GameObject* page : {guns, melee, clothes})
        EXPECT_FALSE(page->active_self()) << page->name();
    // Outside the tutorial its exit pointer is left as it was.
    EXPECT_TRUE(exit_pointer->active_self());
}

TEST_F(MarketScreensTest, DuringTheTutorialEveryEntryHandsOut2000AndPointsAtTheGunsTab) {
    Tutorial_ingame::tutorial_mode = true;
    set_balance(300);
    enter();
    EXPECT_EQ(balance(), 2300);
    // The text is written after the gift: 300 + 2000 reads "$2300".
    EXPECT_EQ(market_money->text, "$2300");
    EXPECT_FALSE(market_pointer->active_self());
    EXPECT_TRUE(guns_pointer->active_self());

    market->guns_button_clicked();
    EXPECT_FALSE(guns_pointer->active_self());
    EXPECT_TRUE(pistol_pointer->active_self());

    market->Market_Exit_btn();
    // Checked before any frame runs, so the pointer goes with the press and not with the swap.
    EXPECT_FALSE(exit_pointer->active_self());
    seconds(0.2f);
    // Not only the first entry: the gift comes again.
    enter();
    EXPECT_EQ(balance(), 4300);
}

// A second tap while the swap is under way is the same entry (or exit): one gift.
TEST_F(MarketScreensTest, ADoubleTapEntersAndLeavesOnce) {
    // The tutorial is on so that the gift counts the entries: one leaves 2300, two would leave
    // 4300.
    Tutorial_ingame::tutorial_mode = true;
    set_balance(300);
    market->market_btn_click();
    // Three frames keep the second tap inside the tenth of a second.
    seconds(0.05f);
    market->market_btn_click();
    seconds(0.2f);
    EXPECT_TRUE(in_market());
    EXPECT_EQ(balance(), 2300);

    market->Market_Exit_btn();
    seconds(0.05f);
    market->Market_Exit_btn();
    seconds(0.2f);
    EXPECT_TRUE(in_play());
    // Once out, the button works again.
    enter();
    EXPECT_EQ(balance(), 4300);
}

TEST_F(MarketScreensTest, EachTabShowsItsPageAndHidesTheOtherTwo) {
    enter();
    // Pressed by name, as the tab buttons call them.
    struct Case {
        const char* tab;
        GameObject* shown;
    };
    // The guns page starts out active, so the first press already has a page to hide, and every
    // later press starts from a different page.
    const Case cases[] = {{"clothes_button_clicked", clothes},
                          {"Melee_Combat_button_clicked", melee},
                          {"guns_button_clicked", guns}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager_object->send_message(c.tab), 1) << c.tab;
        for (GameObject* page : {guns, melee, clothes})
            EXPECT_EQ(page->active_self(), page == c.shown)
                << c.shown->name() << " tab, " << page->name();
    }
    // Outside the tutorial the guns tab moves no pointer.
    guns_pointer->set_active(true);
    market->guns_button_clicked();
    EXPECT_TRUE(guns_pointer->active_self());
    EXPECT_FALSE(pistol_pointer->active_self());
}

// Three gun buttons with their detail panels; each panel's last child holds its buy button.
struct GunButtonsTest : MarketFixture {
    // The three vectors share an index: 0 is the pistol, 1 the rifle, 2 the heavy rifle.
    std::vector<GameObject*> panels;
    std::vector<engine::Button*> buys;
    std::vector<gun_on*> buttons;
    GameObject *btn_pointer = object("pistol_btn_guidence", false),
               *buy_pointer = object("pistol_buy_guidence", false),
               *money_pointer = object("money_guidence", false);

    GunButtonsTest() {
        for (const char* name : {"Pistol", "Rifle", "Heavy_Rifle"}) {
            GameObject* panel = object(std::string(name) + "_detail");
            // The title is parented first so that the buy object ends up as the last child.
            object("title")->transform().set_parent(&panel->transform());
            GameObject* buy = object("buy");
            buy->transform().set_parent(&panel->transform());
            buys.push_back(buy->add_component<engine::Button>());
            panels.push_back(panel);
            buttons.push_back(object(name)->add_component<gun_on>());
        }
        // A second loop, because each button needs the other panels and all three must exist by
        // then.
        for (std::size_t i = 0; i < 3; ++i) {
            buttons[i]->gun_detail = panels[i];
            // A button's own panel stays out of its list of others: button 1 gets panels 0 and 2.
            for (std::size_t j = 0; j < 3; ++j)
                if (j != i) buttons[i]->other_gun_details.emplace_back(panels[j]);
            buttons[i]->pistol_btn_guidence = btn_pointer;
            buttons[i]->pistol_buy_guidence = buy_pointer;
            buttons[i]->money_guidence = money_pointer;
        }
    }
};

TEST_F(GunButtonsTest, APressLeavesOnlyItsOwnPanelShownAndItsBuyButtonUsable) {
    // The first press finds all three panels visible; the next two each find another gun's panel
    // open.
    for (std::size_t pressed : {1u, 0u, 2u}) {
        buttons[pressed]->press();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(panels[i]->active_self(), i == pressed)
                << "pressed " << pressed << ", panel " << i;
            // The buy buttons of the hidden panels must be switched off too, not just left out of
            // sight.
            EXPECT_EQ(buys[i]->interactable, i == pressed)
                << "pressed " << pressed << ", buy " << i;
        }
    }
}

TEST_F(GunButtonsTest, TheTutorialPointerMovesFromThePistolButtonToItsBuyButtonAndTheMoney) {
    Tutorial_ingame::tutorial_mode = true;
    btn_pointer->set_active(true);
    // All three buttons hold the same pointers, so gun_on itself has to tell the pistol from the
    // others.
    buttons[1]->press();  // not the pistol
    EXPECT_TRUE(btn_pointer->active_self());
    EXPECT_FALSE(buy_pointer->active_self());
    buttons[0]->press();
    EXPECT_FALSE(btn_pointer->active_self());
    EXPECT_TRUE(buy_pointer->active_self());
    EXPECT_TRUE(money_pointer->active_self());

    // Without the tutorial the pistol moves nothing.
    Tutorial_ingame::tutorial_mode = false;
    // Puts back the two pointers the earlier press moved, so that a move without the tutorial
    // would show.
    btn_pointer->set_active(true);
    buy_pointer->set_active(false);
    buttons[0]->press();
    EXPECT_TRUE(btn_pointer->active_self());
    EXPECT_FALSE(buy_pointer->active_self());
}

}  // namespace
}  // namespace markettest
