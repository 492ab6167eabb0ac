// Save_Playerpref over the settings store, the money key, and Cash_Manager.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/storage/settings.h"
#include "foundation_fixture.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

namespace {
using P = Save_Playerpref;

class ProgressStore : public foundationtest::FreshInstall {};

TEST_F(ProgressStore, MissingValuesReadZeroAndEmpty) {
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 0);
    // Get_Save_int gives no sign that a key is missing: an absent value and a stored 0 read the
    // same.
    for (const char* k : {"health", "stamina", "health_inc_price", "stamina_inc_price", "Reward"})
        EXPECT_EQ(P::Get_Save_int(k), 0) << k;
    for (const char* k : {"Combo2", "Combo3", "Clothes_save", "Tutorial_ingame", "gdpr"})
        EXPECT_EQ(P::Get_Save_string(k), "") << k;
}

TEST_F(ProgressStore, TheMoneyKeyIsDistinctFromEveryNamedKey) {
    // The money key is an optional without a value, so it must not collide with the empty string
    // or with texts such as "score" and "null".
    ASSERT_FALSE(Enum_save_var::score.has_value());
    const char* named[] = {"", "score", "Reward", "health", "null"};
    P::Save_int(Enum_save_var::score, 1234);
    // Checked in both directions: the money must not show up under the names, and writing -9 under
    // each name must not change the money.
    for (const char* k : named) EXPECT_EQ(P::Get_Save_int(k), 0) << k;
    for (const char* k : named) P::Save_int(k, -9);
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 1234);
    // Still so after a restart.
    engine::storage::close_settings();
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 1234);
    EXPECT_EQ(P::Get_Save_int(""), -9);
    // Deleting through the key without a value removes the money alone; the entry under the text
    // "score" keeps its -9.
    P::delete_playerpref(Enum_save_var::score);
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 0);
    EXPECT_EQ(P::Get_Save_int("score"), -9);
}

TEST_F(ProgressStore, StringsAndDeletes) {
    P::Save_string("Combo2", "Combo2");
    P::Save_string("Clothes_save", "suit_blue");
    // Closing the settings stands in for a restart, so the reads below have to find what the saves
    // left in the data folder.
    engine::storage::close_settings();
    EXPECT_EQ(P::Get_Save_string("Combo2"), "Combo2");
    EXPECT_EQ(P::Get_Save_string("Clothes_save"), "suit_blue");
    P::delete_playerpref("Combo2");
    EXPECT_EQ(P::Get_Save_string("Combo2"), "");
}

TEST_F(ProgressStore, EachCashManagerStartUpAddsTheBonus) {
    engine::Engine eng;
    P::Save_int(Enum_save_var::score, 500);
    // Neither manager is given a score_text, so the start-up has to store the balance without a
    // text to write to.
    auto* a = engine::GameObject::create("cash_a")->add_component<Cash_Manager>();
    auto* b = engine::GameObject::create("cash_b")->add_component<Cash_Manager>();
    eng.frame(1.0f / 60);
    // Both start-ups run in this frame: one turns 500 into 80500, and the other reads that and
    // stores 160500.
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 500 + 160000);
    // Comparing the sum leaves open which manager started first: one holds 80500 and the other
    // 160500, in either order.
    EXPECT_EQ(a->score + b->score, (500 + 80000) + (500 + 160000));
    EXPECT_EQ(Cash_Manager::cash.get(), a);  // first instance wins
    eng.frame(1.0f / 60);                    // start-up runs once
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), 160500);
}

// Near the top of the 32-bit range the bonus stops at the largest balance, never wrapping to a
// negative one.
TEST_F(ProgressStore, CashManagerSaturatesAtTheLargestBalance) {
    engine::Engine eng;
    // Only 1 of the 80000 fits below the limit, and the rest of the bonus is dropped.
    P::Save_int(Enum_save_var::score, INT_MAX - 1);
    engine::GameObject::create("cash")->add_component<Cash_Manager>();
    eng.frame(1.0f / 60);
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), INT_MAX);
}

}  // namespace
