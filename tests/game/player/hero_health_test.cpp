// The health concern alone: a visit starts with no revival in progress, the stored maximum or
// the truncated scene value, and money displays that follow the stored balance.
#include "game/player/hero_health.h"
#include "concern_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/player/player_shared.h"

using namespace herotest;

using HealthConcernTest = ConcernTest;

TEST_F(HealthConcernTest, AVisitStartsWithoutARevivalAndWithTheMaximumShown) {
    struct Row {
        int stored;
        float scene_value;
        int maximum;
        const char* shown;
    };
    for (Row r : {Row{0, 99.9f, 99, "99%"}, Row{140, 99.9f, 140, "140%"}}) {
        SCOPED_TRACE(r.shown);
        Save_Playerpref::Save_int("health", r.stored);
        player_shared.retrieve_now = true;
        Hero_Health h;
        h.player_health = r.scene_value;
        auto* label = make<engine::Text>("total_health_text_show");
        h.total_health_text_show = label;
        h.start_visit({1, 2, 3});
        EXPECT_FALSE(player_shared.retrieve_now);
        EXPECT_EQ(h.default_saved_health, r.maximum);
        EXPECT_EQ(label->text, r.shown);
        EXPECT_EQ(h.player_default_home_pos, (engine::Vec3{1, 2, 3}));
    }
}

TEST_F(HealthConcernTest, MoneyDisplaysShowTheStoredBalance) {
    Hero_Health h;
    auto* market = make<engine::Text>("market");
    auto* play = make<engine::Text>("play");
    h.total_score_market = market;
    h.total_score_gameplay = play;
    Save_Playerpref::Save_int(Enum_save_var::score, 1234);
    h.show_score_or_money();
    EXPECT_EQ(h.getting_score, 1234);
    EXPECT_EQ(market->text, "$1234");
    EXPECT_EQ(play->text, "$1234");
}
