// The market over the real scene, pressed the way a player presses it: into the room, through
// the three pages, buying, upgrading and equipping the rifle, trying on, buying and wearing an
// outfit, previewing a combo, and back out to the street.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "content/market.h"
#include "content/outfits.h"
#include "engine/animation/animator.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/market/gun_on.h"

using namespace content::testing;
using engine::GameObject;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own scene. The
// helpers find objects by name at the time of the call, as what is on screen changes with the
// presses.
struct Market : ::testing::Test {
    FirstScene s;

    // A press by name, through the path a finger takes, then a few frames.
    void press(const std::string& name, int frames_after = 3) {
        // A failed ASSERT leaves only this helper, not the test that called it: the press is
        // skipped and the test goes on with its next line.
        ASSERT_NE(GameObject::find(name), nullptr) << name << " is not on screen";
        s.in->play({at(0, 0, 0, 0, {name})});
        // One frame goes to the press itself, then the extra ones: the default of 3 runs four
        // frames, and a call with 2 runs three.
        s.frames(1 + frames_after);
    }
    // The gun buttons share their names with the hero's gun models, which a press by name
    // would find first: these are pressed on the guns page itself.
    void press_gun(const std::string& name) {
        engine::Button* button = nullptr;
        s.eng.active_scene().for_each_object([&](GameObject& o) {
            // The gun_on component tells the market's button from the hero's model of the same
            // name; being active in the hierarchy means its page is open.
            if (o.name() == name && o.active_in_hierarchy() && o.get_component<gun_on>())
                button = o.get_component<engine::Button>();
        });
        ASSERT_NE(button, nullptr) << name << " button is not on screen";
        button->click();
        s.frames(3);
    }
    // A descendant by its names from `root` down.
    static GameObject* under(GameObject* root, std::initializer_list<const char*> path) {
        // Each step looks only at direct children and goes on from the match. A missing name turns
        // root null, the remaining steps then do nothing, and the caller gets null.
        for (const char* name : path) {
            GameObject* next = nullptr;
            for (int i = 0; root != nullptr && i < root->transform().child_count(); ++i)
                if (root->transform().child(i)->game_object()->name() == name)
                    next = root->transform().child(i)->game_object();
            root = next;
        }
        return root;
    }
    static bool shown(const char* name) {
        GameObject* go = GameObject::find(name);
        return go != nullptr && go->active_in_hierarchy();
    }
    static int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
    // Returns the controller's own entry, not a copy, so each call reads the state after the
    // latest purchase. An unknown name fails the test but still yields the first gun, to have
    // something to refer to.
    Guns& gun(const std::string& name) {
        for (Guns& g : s.controller()->firearms.guns)
            if (g.Gun.get() != nullptr && g.Gun.get()->name() == name) return g;
        ADD_FAILURE() << "no gun " << name;
        return s.controller()->firearms.guns.front();
    }
    GameObject* figure() {
        GameObject* found = nullptr;
        s.eng.active_scene().for_each_object([&](GameObject& o) {
            if (o.name() == "market_player_clone") found = &o;
        });
        return found;
    }
    // The market figure and the hero have separate renderers. Comparing the two texture names is
    // how the test tells an outfit tried on from one that is worn.
    std::string figure_outfit() {
        return s.controller()->store.Player_clone_render_market.get()->material.main_texture_name();
    }
    std::string hero_outfit() {
        return s.controller()->store.Player_render.get()->material.main_texture_name();
    }
    // The colour of a part of the hero's figure (a sleeve, a trouser leg).
    engine::Color hero_part(const std::string& name) {
        // Takes the first descendant of that name that has a mesh renderer; if there is none, the
        // result is a default colour.
        for (engine::Transform* t : s.hero()->transform().descendants())
            if (t->game_object()->name() == name)
                if (auto* r = t->game_object()->get_component<engine::MeshRenderer>()) return r->material.color;
        return engine::Color{};
    }
};

TEST_F(Market, BuyUpgradeAndEquipTheRifleThenBuyAnOutfitSeenOnTheFigureAndTheHero) {
    ASSERT_TRUE(s.loaded);
    s.frames(5);
    engine::Camera* play_cam = s.controller()->cam.get();
    ASSERT_NE(play_cam, nullptr);

    // Only three frames run here, enough for the pause to be set but not for the screens to swap;
    // the six that follow carry it past the delay.
    press("market_btn", 2);
    EXPECT_TRUE(Pause_functionality::pause);
    EXPECT_FALSE(shown("market_ui")) << "the swap waits a tenth of a second";
    s.frames(6);
    ASSERT_TRUE(shown("market_ui"));
    EXPECT_TRUE(shown("market_room_with_cam"));
    EXPECT_FALSE(play_cam->enabled());
    EXPECT_FALSE(shown("market_btn")) << "the play controls are hidden";
    EXPECT_FALSE(shown("police_star_strip")) << "the stars would stick out under the top bar";
    EXPECT_TRUE(shown("Pistol_detail"));
    const int start_money = balance();
    // The rifle and two damage upgrades cost 15000 + 1600 = 16600, so with less than that the
    // exact balances below could not hold.
    ASSERT_GE(start_money, 15000 + 2 * 800);

    // The rifle: its panel, bought, upgraded twice, equipped.
    press_gun("Rifle");
    EXPECT_TRUE(shown("Rifle_detail"));
    EXPECT_FALSE(shown("Pistol_detail"));
    press("buy_btn");
    EXPECT_EQ(balance(), start_money - 15000);
    EXPECT_TRUE(gun("Rifle").equipped_gun_bool);
    EXPECT_TRUE(shown("Eqp_btn"));
    press("damage_increment_btn");
    press("damage_increment_btn");
    EXPECT_EQ(gun("Rifle").damage, 45);
    EXPECT_EQ(balance(), start_money - 15000 - 2 * 800);
    auto* damage_text = gun("Rifle").gun_damage_text_store.get();
    ASSERT_NE(damage_text, nullptr);
    EXPECT_EQ(damage_text->text, "Damage : 45");
    // The text is already right at this point; the bar is given one more frame to follow the new
    // damage.
    s.frames(1);
    // Walked down from the rifle's own panel, so that the bar measured is the rifle's. At 45
    // damage out of 90 it has to be half full.
    GameObject* bar = under(GameObject::find("Rifle_detail"), {"damage_row", "bar_frame", "bar"});
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->get_component<engine::Image>()->fill_amount(), 45.0f / 90.0f);
    press("Eqp_btn");
    EXPECT_EQ(s.controller()->firearms.gun_name_selected, "Rifle");

    // A combo preview on the figure.
    press("melee_btn");
    EXPECT_TRUE(shown("melee_combat_system"));
    EXPECT_FALSE(shown("guns_system"));
    // The longer wait gives the animator time to enter the combo's state. Sixty frames later the
    // flag must have dropped by itself, with no further press.
    press("preview_combo2", 20);
    auto* anim = figure()->get_component<engine::Animator>();
    EXPECT_TRUE(anim->get_bool("Combo2"));
    EXPECT_TRUE(anim->is_in_state("Combo2"));
    s.frames(60);
    EXPECT_FALSE(anim->get_bool("Combo2"));

    // An outfit: tried on the figure only, bought (the hero wears it), then worn by both.
    press("clothes_btn");
    EXPECT_TRUE(shown("clothes_system"));
    press("try_outfit_shadow");
    EXPECT_EQ(figure_outfit(), "outfit_shadow");
    // Trying on must leave the hero alone: the figure is already in the new outfit while the hero
    // keeps the old one.
    EXPECT_EQ(hero_outfit(), "outfit_classic");
    press("try_outfit_emerald");
    // Read after the try-on, so the fall checked further down covers the purchase alone. The price
    // itself is not pinned, only that money was spent.
    const int before_outfit = balance();
    press("buy_outfit_emerald");
    EXPECT_EQ(hero_outfit(), "outfit_emerald");
    // The texture name changes with the purchase; the colours of the limbs are read a frame later.
    s.frames(1);
    for (const content::Outfit& o : content::hero_outfits())
        if (o.texture == "outfit_emerald") {
            // Sleeves and trousers are separate parts with a plain colour each, so the outfit's
            // texture name alone does not prove that they changed. Red, green and blue are
            // compared, alpha is not.
            const engine::Color sleeve = hero_part("LeftUpperArm_part"), leg = hero_part("RightUpperLeg_part");
            EXPECT_EQ(std::tie(sleeve.r, sleeve.g, sleeve.b), std::tie(o.shirt.r, o.shirt.g, o.shirt.b)) << "sleeves in the shirt's colour";
            EXPECT_EQ(std::tie(leg.r, leg.g, leg.b), std::tie(o.trousers.r, o.trousers.g, o.trousers.b));
        }
    EXPECT_LT(balance(), before_outfit);
    EXPECT_TRUE(shown("wear_outfit_emerald"));
    // The figure still has the emerald outfit on from before the purchase. Changing it to another
    // one first means the wear button has to put it back for the check to pass.
    press("try_outfit_shadow");
    press("wear_outfit_emerald");
    EXPECT_EQ(figure_outfit(), "outfit_emerald");
    EXPECT_EQ(hero_outfit(), "outfit_emerald");

    // Out again, a tenth of a second after the exit.
    press("Market_Exit_btn", 2);
    // As on the way in, the market is still up three frames after the press and gone after six
    // more, with the play camera, the controls and the running game restored together.
    EXPECT_TRUE(shown("market_ui"));
    s.frames(6);
    EXPECT_FALSE(shown("market_ui"));
    EXPECT_FALSE(shown("market_room_with_cam"));
    EXPECT_TRUE(play_cam->enabled());
    EXPECT_TRUE(shown("market_btn"));
    EXPECT_TRUE(shown("police_star_strip"));
    EXPECT_FALSE(Pause_functionality::pause);
}

TEST_F(Market, EveryGunPanelEndsWithItsBuyButtonAndEveryOutfitHasItsSwatch) {
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    for (const Guns& g : s.controller()->firearms.guns) {
        const engine::Button* buy = g.buy_btn.get();
        ASSERT_NE(buy, nullptr) << g.Gun.get()->name();
        const engine::Transform* panel = buy->transform().parent();
        // Compares addresses, so it has to be this very button in the last place among the panel's
        // children, not merely one like it. A row added after it would fail here.
        EXPECT_EQ(panel->child(panel->child_count() - 1), &buy->transform()) << g.Gun.get()->name();
        EXPECT_NE(g.damage_increment_btn.get(), nullptr);
        EXPECT_NE(g.range_increment_cost_text_store.get(), nullptr);
    }
    for (const clothes_store_system& c : s.controller()->store.clothes_system) {
        ASSERT_NE(c.buy_button.get(), nullptr) << c.texture;
        const GameObject* card = c.buy_button.get()->transform().parent()->game_object();
        bool swatch = false;
        // Only the card's direct children are searched, and one image carrying the outfit's own
        // texture is enough.
        for (int i = 0; i < card->transform().child_count(); ++i)
            if (auto* im =
                    card->transform().child(i)->game_object()->get_component<engine::Image>())
                swatch |= im->texture == c.texture;
        EXPECT_TRUE(swatch) << c.texture;
    }
}

}  // namespace
