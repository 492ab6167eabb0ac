// The preview figure: combos played for a second on demand, the worn outfit on first showing,
// the hero's clip events received quietly, and the room's posters.
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/controller.h"
#include "engine/render/mesh_renderer.h"
#include "game/market/market_clothes_start_texture_selection.h"
#include "game/market/melee_combat_system_market_ui.h"
#include "game/market/stroreopen.h"
#include "market_fixture.h"

namespace markettest {
namespace {

// The melee tests press the preview's buttons and read the animator's three combo bools as a
// string, before and after the one-second clear. The clothes and poster tests build their objects
// inactive, fill in the fields and then activate them, because the behaviour they check happens on
// showing.
struct MeleePreviewTest : MarketFixture {
    engine::Animator* anim = nullptr;
    Melee_combat_system_market_ui* preview = nullptr;

    MeleePreviewTest() {
        // One idle state without transitions is enough, since the tests read the parameters and
        // not the pose.
        engine::ControllerBuilder b("preview");
        for (const char* p : {"Combo1", "Combo2", "Combo3"}) b.add_bool(p);
        b.base_layer().state("Idle");
        GameObject* figure = object("figure");
        anim = figure->add_component<engine::Animator>(b.build());
        preview = figure->add_component<Melee_combat_system_market_ui>();
        preview->dummy_player_anim = anim;
    }
    // One digit per combo in order, so "010" means that Combo2 alone is on.
    std::string combos() const {
        std::string s;
        for (const char* p : {"Combo1", "Combo2", "Combo3"}) s += anim->get_bool(p) ? '1' : '0';
        return s;
    }
};

TEST_F(MeleePreviewTest, EachButtonPlaysOnlyItsComboForOneSecond) {
    // Pressed by name, as the preview buttons call them.
    struct Case {
        const char* press;
        const char* bools;
    };
    const Case cases[] = {
        {"Show_Reel_combo1", "100"}, {"Show_Reel_combo2", "010"}, {"Show_Reel_combo3", "001"}};
    for (const Case& c : cases) {
        // send_message returns how many receivers took the call; 1 proves that the button's name
        // reaches a method.
        EXPECT_EQ(preview->game_object()->send_message(c.press), 1) << c.press;
        EXPECT_EQ(combos(), c.bools);
        // 57 frames here and 6 more below: the bool still holds at 0.95 s and is gone by 1.05 s.
        seconds(0.95f);
        EXPECT_EQ(combos(), c.bools);
        seconds(0.1f);
        EXPECT_EQ(combos(), "000") << c.bools;
    }
}

TEST_F(MeleePreviewTest, ASecondPressWithinTheSecondIsCutShortByTheFirstPresssClear) {
    preview->Show_Reel_combo2();
    seconds(0.5f);
    // The second press switches Combo2 off at once. The clear due at 1.0 s from the first press
    // then drops Combo3 as well, about half a second after it began.
    preview->Show_Reel_combo3();
    EXPECT_EQ(combos(), "001");
    seconds(0.55f);  // the first press's clear
    EXPECT_EQ(combos(), "000");
}

TEST_F(MeleePreviewTest, TheHerosClipEventsFindAReceiverOnThePreviewFigure) {
    // The melee preview takes every hit and sound event but the two the clothes preview adds.
    GameObject* figure = preview->game_object();
    EXPECT_EQ(figure->send_message("RightKickLowRoundHitAnim"), 1);
    EXPECT_EQ(figure->send_message("Left_Kick_Sound_Effect"), 1);
    EXPECT_EQ(figure->send_message("Superpunch_Right"), 0);
    figure->add_component<market_clothes_start_texture_selection>();
    EXPECT_EQ(figure->send_message("Superpunch_Right"), 1);
    EXPECT_EQ(figure->send_message("Mid_kickRound_left"), 1);
    // The events were received without setting a combo.
    EXPECT_EQ(combos(), "000");
}

TEST_F(MarketFixture, TheClothesPreviewWearsTheStoredOutfitWhenFirstShownAndKeepsItsLookOtherwise) {
    struct Case {
        const char* stored;
        const char* worn;
    };
    for (const Case& c :
         {Case{"outfit_emerald", "outfit_emerald"}, Case{"outfit_shadow", "outfit_shadow"},
          Case{"outfit_unknown", "figure_default"}, Case{"", "figure_default"}}) {
        Save_Playerpref::Save_string("Clothes_save", c.stored);
        GameObject* figure = object("figure", false);
        auto* body = object("body")->add_component<engine::MeshRenderer>();
        // This name is not in the clothes list, so an untouched figure can be told from a dressed
        // one.
        body->material.set_main_texture("figure_default");
        auto* sel = figure->add_component<market_clothes_start_texture_selection>();
        // A stored name is worn if it is in this list: outfit_emerald matches the third entry,
        // while outfit_unknown matches none and leaves the texture alone.
        sel->clothes = {"outfit_classic", "outfit_shadow", "outfit_emerald"};
        sel->player_clone = body;
        seconds(0.05f);
        EXPECT_EQ(body->material.main_texture_name(), "figure_default") << "not shown yet";
        figure->set_active(true);
        seconds(0.05f);
        EXPECT_EQ(body->material.main_texture_name(), c.worn) << "stored " << c.stored;
    }
}

TEST_F(MarketFixture, APosterHidesItsCallOutsEachTimeItIsShownAndOpensAndClosesItsStoreCard) {
    GameObject* poster = object("poster", false);
    GameObject *feature_a = object("a"), *feature_b = object("b"), *card = object("store", false);
    auto* s = poster->add_component<stroreopen>();
    s->guns_poster_features = {feature_a, feature_b};
    s->store = card;
    poster->set_active(true);
    // No frame has run since the activation, so the call-outs are hidden within set_active itself.
    EXPECT_FALSE(feature_a->active_self());
    EXPECT_FALSE(feature_b->active_self());
    s->open_store();
    EXPECT_TRUE(card->active_self());
    s->cross();
    EXPECT_FALSE(card->active_self());
    // Switched back on by hand, so that the second showing has something to hide; a poster that
    // did this once only would fail here.
    feature_a->set_active(true);
    poster->set_active(false);
    poster->set_active(true);
    EXPECT_FALSE(feature_a->active_self());
}

}  // namespace
}  // namespace markettest
