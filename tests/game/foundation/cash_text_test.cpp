/*
 * Checks the balance that Cash_Manager shows and stores at start-up, and the clamped addition
 * behind it. The engine tests save a balance first, then create the text and the manager, link
 * them and run one frame, so both the stored value and the link are in place when the start-up
 * writes the text. The last test calls saturating_add directly and needs neither an engine nor a
 * data folder.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"
#include "foundation_fixture.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

namespace {

class CashText : public foundationtest::FreshInstall {};

TEST_F(CashText, StartUpShowsTheBalanceWithTheBonus) {
    engine::Engine eng;
    Save_Playerpref::Save_int(Enum_save_var::score, 1250);
    auto* text = engine::GameObject::create("money")->add_component<engine::Text>();
    auto* cash = engine::GameObject::create("cash")->add_component<Cash_Manager>();
    cash->score_text = text;
    eng.frame(1.0f / 60);
    // The bonus is 80000, so 1250 becomes 81250, written after a dollar sign without digit
    // grouping.
    EXPECT_EQ(text->text, "$81250");
}

// A balance near the top of the 32-bit range stays at the largest value: 2147483647 plus the
// bonus used to read -2147403649.
TEST_F(CashText, StartUpBonusSaturatesAtTheLargestBalance) {
    // With a bonus of 80000, the third value lands exactly on the limit, the second would pass it
    // by one, and the first by the whole bonus.
    for (int stored : {2147483647, 2147483647 - 79999, 2147483647 - 80000}) {
        SCOPED_TRACE(stored);
        engine::Engine eng;
        Save_Playerpref::Save_int(Enum_save_var::score, stored);
        auto* text = engine::GameObject::create("money")->add_component<engine::Text>();
        auto* cash = engine::GameObject::create("cash")->add_component<Cash_Manager>();
        cash->score_text = text;
        eng.frame(1.0f / 60);
        EXPECT_EQ(text->text, "$2147483647");
        EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 2147483647);
        EXPECT_EQ(cash->score, 2147483647);
    }
}

TEST(CashBalance, AdditionsSaturateAtBothEnds) {
    struct Case { int balance, amount, sum; };
    for (const Case& c : {Case{2147483647, 1, 2147483647}, Case{2147483000, 2000, 2147483647},
                          Case{-2147483647 - 1, -1, -2147483647 - 1}, Case{1200, -200, 1000},
                          Case{0, 80000, 80000}})
        EXPECT_EQ(Cash_Manager::saturating_add(c.balance, c.amount), c.sum) << c.balance << " + " << c.amount;
}

}  // namespace
