// The hero fights in the real scene "first", through the input timeline: punches that fell a
// civilian and scatter the street, pistol shots at an officer until a reload, and a defeat
// with the revival for 1000. Scripted calls only place the people and the damage that
// stands in for officers' fire.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "first_scene_fixture.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"

using namespace content::testing;
using engine::GameObject;
using engine::Vec3;

namespace {

engine::input::ScriptEntry action_stick(double t) {
    engine::input::ScriptEntry e = at(t);
    e.state.action_stick = true;
    return e;
}

// The first active person of `tag`, the others moved out of the way beyond the alarm.
EnemySubscribe* one_person(FirstScene& s, const char* tag) {
    EnemySubscribe* found = nullptr;
    s.eng.active_scene().for_each_object([&](GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        auto* b = go.get_component<EnemySubscribe>();
        if (!b || b->types_of_ai == AI_Types::Sit_in_car) return;
        if (!found && go.compare_tag(tag)) found = b;
    });
    return found;
}

class Fights : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_character_shared_state();
        testsupport::reset_shared_state();
    }
    void TearDown() override {
        engine::time::set_time_scale(1.0f);
        engine::time::set_fixed_delta_time(0.02f);
    }
};

TEST_F(Fights, TheHeroPunchesACivilianWhoFallsAndTheStreetFlees) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    EnemySubscribe* victim = one_person(s, tags::Enemy_Civilian);
    ASSERT_NE(victim, nullptr);
    GameObject* hero = s.hero();
    victim->transform().set_position(hero->transform().position() + hero->transform().forward() * 1.6f);
    s.frames(1);
    c->melee.melee_combo_selected = Melee_Combos_Selection::melee_combo2;
    auto* health = victim->get_component<Generic_Health_System>();
    const int before = health->health;

    s.in->play({action_stick(0), at(6.0)});
    s.frames(60 * 6);
    EXPECT_LT(health->health, before) << "the blows landed";
    EXPECT_LE(health->health, 0) << "the civilian fell";
    nlohmann::json state = engine::runtime::state_snapshot();
    EXPECT_GT(state["characters"]["flee"].get<int>() + state["characters"]["death"].get<int>(), 1)
        << state["characters"].dump();
    EXPECT_GE(state["hero"]["crimes"].get<int>(), 1) << "the finishing kick is a crime";
    EXPECT_EQ(state["hero"]["combo"].get<int>(), 2);
    s.frames(60 * 3);
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f) << "slow motion is over";
}

TEST_F(Fights, TheHeroShootsAnOfficerWithThePistolUntilAReload) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    // The owned pistol, selected as the store's quick panel would.
    ASSERT_FALSE(c->firearms.guns.empty());
    const Guns& pistol = c->firearms.guns[0];
    c->firearms.select(pistol, c->m_Animator.get(), c->aiming);
    c->bullet_clips_calculation_startup(pistol.total_bullets, pistol.clip_size);
    const int clip = c->firearms.bullets_in_clip;
    const int reserve = c->firearms.total_bullets_selected;
    ASSERT_GT(clip, 0);
    ASSERT_GT(reserve, 0);

    EnemySubscribe* officer = one_person(s, tags::Enemy_Police);
    ASSERT_NE(officer, nullptr);
    auto* health = officer->get_component<Generic_Health_System>();
    health->health = 10000;  // stands through a whole clip
    engine::Camera* view = engine::Camera::main();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(c->cam.get(), view) << "shots start at the main camera";
    // Held on the line of fire while the hero aims.
    s.in->play({action_stick(0)});
    int reloaded_at = -1;
    for (int f = 0; f < 60 * 12 && reloaded_at < 0; ++f) {
        engine::Transform* cam = &view->transform();
        const Vec3 dir = (c->crosshair->transform().position() - cam->position()).normalized();
        officer->transform().set_position(cam->position() + dir * 9.0f - Vec3{0, 1.0f, 0});
        s.frames(1);
        if (c->firearms.total_bullets_selected < reserve) reloaded_at = f;
    }
    s.in->play({at(0)});
    ASSERT_GE(reloaded_at, 0) << "the clip ran dry and the reload filled it";
    EXPECT_EQ(c->firearms.bullets_in_clip, clip);
    EXPECT_EQ(c->firearms.total_bullets_selected, reserve - clip);
    EXPECT_EQ(health->health, 10000 - pistol.damage * clip) << "every shot of the clip hit";
    nlohmann::json w = engine::runtime::state_snapshot()["hero"]["weapon"];
    EXPECT_EQ(w["name"], "Pistol");
    EXPECT_EQ(w["reserve"].get<int>(), reserve - clip);
}

TEST_F(Fights, TheDefeatedHeroRevivesFor1000AndStandsAtHomeWithFullHealth) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60);
    Player_Tps_Controller* c = s.controller();
    ASSERT_NE(c, nullptr);
    const Vec3 home = c->health.player_default_home_pos;
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    s.hero()->transform().set_position(home + Vec3{6, 0, 0});
    // Officers' fire: the hero's health runs out.
    for (int i = 0; i < 5; ++i) c->call("player_health_functionality", 25);
    s.frames(2);
    nlohmann::json h = engine::runtime::state_snapshot()["hero"];
    ASSERT_TRUE(h["defeated"].get<bool>());
    ASSERT_TRUE(c->health.lose_panel->active_self());

    s.in->play({at(0, 0, 0, 0, {"retrieve_money_btn"}), at(0.1)});
    s.frames(30);
    EXPECT_EQ(Save_Playerpref::Get_Save_int(Enum_save_var::score), 0);
    EXPECT_TRUE(Player_Tps_Controller::retrieve_now);
    s.frames(60 * 3);
    h = engine::runtime::state_snapshot()["hero"];
    EXPECT_FALSE(h["defeated"].get<bool>());
    EXPECT_FLOAT_EQ(h["health"].get<float>(), static_cast<float>(c->health.default_saved_health));
    EXPECT_FALSE(c->health.lose_panel->active_self());
    EXPECT_FALSE(Player_Tps_Controller::retrieve_now);
    const Vec3 p = s.hero()->transform().position();
    EXPECT_LT(std::hypot(p.x - home.x, p.z - home.z), 1.0f) << "at the home position";
}

}  // namespace

namespace {

TEST_F(Fights, WalkingOverAWeaponPickupSelectsThatWeapon) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    GameObject* lying = GameObject::find("pickup_Rifle");
    ASSERT_NE(lying, nullptr);
    ASSERT_TRUE(c->firearms.gun_name_selected.empty());
    Vec3 p = lying->transform().position();
    p.y = s.hero()->transform().position().y;
    s.hero()->transform().set_position(p);
    s.frames(10);
    EXPECT_EQ(c->firearms.gun_name_selected, "Rifle");
    EXPECT_FALSE(lying->active_self()) << "picked up";
    EXPECT_GT(c->firearms.bullets_in_clip, 0);
    // The quick-selection button shows what he now carries, not the laser he had.
    for (const auto& icon : c->store.instant_selection_icons)
        EXPECT_EQ(icon->active_self(), icon->name() == "Rifle") << icon->name();
    // The ammunition counter waits for the first shot, then shows the clip and the reserve.
    EXPECT_FALSE(c->firearms.bullets_counter_object->active_self());
    const int clip = c->firearms.bullets_in_clip;
    engine::input::ScriptEntry fire = at(0);
    fire.state.action_stick = true;
    s.in->play({fire, at(1.5)});
    s.frames(100);
    ASSERT_LT(c->firearms.bullets_in_clip, clip) << "no shot";
    EXPECT_TRUE(c->firearms.bullets_counter_object->active_in_hierarchy());
    EXPECT_EQ(c->firearms.bullets_in_clip_remain->text, std::to_string(c->firearms.bullets_in_clip));
}

}  // namespace

namespace {

// After a run, once the view is back at rest, nothing undoes a finisher's slow motion: it
// lasts its tenth of a game second (a second of real time) and then ends by itself.
TEST_F(Fights, AfterARunTheSlowMotionLastsItsTenthOfASecond) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    s.in->play({at(0, bit("Run")), at(1.0)});
    s.frames(60);
    for (int i = 0; i < 300 && c->movement.camer_zoom_back_optimized; ++i) s.frames(1);
    ASSERT_FALSE(c->movement.camer_zoom_back_optimized) << "the view came back to rest";
    c->start_routine("slow_mo_effect");
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    s.frames(50);  // 0.083 s of game time
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.002f);
    s.frames(15);
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.02f);
    s.frames(30);
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
}

}  // namespace

namespace {

// The defeat panel's menu button, pressed during a revival: an interstitial, a second later
// the main menu, unpaused.
TEST_F(Fights, TheMenuButtonOfTheDefeatPanelGoesBackToTheMenu) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    Player_Tps_Controller* c = s.controller();
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    c->call("player_health_functionality", 500);
    c->call("Retrieve_with_money");
    ASSERT_TRUE(Player_Tps_Controller::retrieve_now);
    Pause_functionality::pause = true;
    s.in->play({at(0, 0, 0, 0, {"menu"}), at(0.1)});
    s.frames(80);
    EXPECT_EQ(s.eng.active_scene().name(), "Menu");
    EXPECT_FALSE(Pause_functionality::pause);
}

}  // namespace
