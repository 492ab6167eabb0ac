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
    EXPECT_EQ(text->text, "$81250");
}

}  // namespace
