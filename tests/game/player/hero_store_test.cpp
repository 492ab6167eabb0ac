// The store concern alone: start-up shows what the settings store says is owned and priced.
#include "game/player/hero_store.h"
#include "concern_fixture.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/save_playerpref.h"

using namespace herotest;
using engine::GameObject;

using StoreConcernTest = ConcernTest;

TEST_F(StoreConcernTest, StartUpShowsStoredPricesOwnedOutfitsWornOutfitAndCombos) {
    Save_Playerpref::Save_int("health_inc_price", 7500);
    Save_Playerpref::Save_string("outfit_shadow", "outfit_shadow");
    Save_Playerpref::Save_string("outfit_emerald", "someone else's");
    Save_Playerpref::Save_string("Clothes_save", "outfit_shadow");
    Save_Playerpref::Save_string("Combo3", "Combo3");

    Hero_Store s;
    s.buy_price_health_storething = 6000;
    s.buy_price_stamina_storething = 6000;
    auto* health_price = make<engine::Text>("health_price");
    s.show_price_btn_health_text = health_price;
    auto button = [](const char* name, bool on) {
        GameObject* b = GameObject::create(name);
        b->set_active(on);
        return b;
    };
    s.clothes_texture = {"outfit_classic", "outfit_shadow"};
    s.clothes_system = {
        {"outfit_shadow", 20000, button("buy_shadow", true), button("eq_shadow", false)},
        {"outfit_emerald", 35000, button("buy_emerald", true), button("eq_emerald", false)}};
    s.Player_render = make<engine::MeshRenderer>("body");
    s.buy_combo2_btn = button("buy2", true);
    s.Equipped_combo2_btn = button("eq2", false);
    s.buy_combo3_btn = button("buy3", true);
    s.Equipped_combo3_btn = button("eq3", false);

    s.load_store();
    EXPECT_EQ(s.buy_price_health_storething, 7500);
    EXPECT_EQ(health_price->text, "7500");
    EXPECT_EQ(s.buy_price_stamina_storething, 6000) << "nothing stored: the scene's price";
    EXPECT_FALSE(s.clothes_system[0].buy_button->active_self());
    EXPECT_TRUE(s.clothes_system[0].equipped_btn->active_self());
    EXPECT_TRUE(s.clothes_system[1].buy_button->active_self()) << "a value that is not its name";
    EXPECT_EQ(s.Player_render->material.main_texture_name(), "outfit_shadow");
    EXPECT_TRUE(s.buy_combo2_btn->active_self());
    EXPECT_FALSE(s.buy_combo3_btn->active_self());
    EXPECT_TRUE(s.Equipped_combo3_btn->active_self());
}
