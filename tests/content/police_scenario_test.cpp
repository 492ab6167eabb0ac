// The police in the real scene "first". The hero's blows through the input timeline commit the
// crimes: the third lights one star, officers arrive from outside the camera's view and shoot,
// and the countdown clears the level. Scripted calls to three and five stars bring police cars
// that chase the hero and let their officers out, then soldiers; the officers stand down when the
// level clears.
#include <gtest/gtest.h>

#include "content/police.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "first_scene_fixture.h"
#include "game/characters/character_callouts.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

using namespace content::testing;
using engine::GameObject;
using engine::Vec3;

namespace {

class Police : public ::testing::Test {
protected:
    void SetUp() override {
        reset_character_shared_state();
        testsupport::reset_shared_state();
    }
    void TearDown() override {
        engine::time::set_time_scale(1.0f);
        engine::time::set_fixed_delta_time(0.02f);
    }

    int level() const { return static_cast<int>(AI_Manager::police_star); }

    // The city a second after loading, with a hero who stands through a whole chase: its
    // population manager.
    static AI_Manager* city_for_a_chase(FirstScene& s) {
        s.frames(60);
        s.controller()->health.player_health = 100000;
        return AI_Manager::ai_manager_singleton.get();
    }

    // Officers of the pool that are on the streets, and those of `tag`.
    static int officers(const AI_Manager& m, const char* tag = nullptr) {
        int n = 0;
        for (const auto& r : m.all_ai_police_characters_spawned)
            if (const GameObject* g = r.get(); g && g->active_in_hierarchy() && (!tag || g->compare_tag(tag))) ++n;
        return n;
    }
};

// The first active civilian, on the pavement in front of the hero.
EnemySubscribe* civilian_in_front(FirstScene& s) {
    EnemySubscribe* found = nullptr;
    s.eng.active_scene().for_each_object([&](GameObject& go) {
        if (found || go.is_template() || !go.active_in_hierarchy() || !go.compare_tag(tags::Enemy_Civilian)) return;
        auto* b = go.get_component<EnemySubscribe>();
        if (b && b->types_of_ai != AI_Types::Sit_in_car) found = b;
    });
    if (found) {
        const GameObject* hero = s.hero();
        found->transform().set_position(hero->transform().position() + hero->transform().forward() * 1.6f);
    }
    return found;
}

TEST_F(Police, ThreeCrimesBringOfficersFromOutOfViewWhoShootUntilTheCountdownClearsTheLevel) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60);
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    Player_Tps_Controller* c = s.controller();
    ASSERT_TRUE(m && c);
    ASSERT_NE(civilian_in_front(s), nullptr);
    s.frames(1);
    c->melee.melee_combo_selected = Melee_Combos_Selection::melee_combo2;

    // The action stick held: the combo's heavy hits are crimes. Released at the first star.
    engine::input::ScriptEntry fight = at(0);
    fight.state.action_stick = true;
    s.in->play({fight, at(30)});
    int frame = 0;
    for (; frame < 60 * 20 && level() == 0; ++frame) {
        // A victim knocked out of reach is brought back in front of the hero, so the run does
        // not hang on where one blow happened to send it.
        if (frame % 60 == 59) civilian_in_front(s);
        s.frames(1);
    }
    ASSERT_EQ(level(), 1) << Player_Tps_Controller::crimes_reported << " crimes";
    s.in->play({at(0)});
    EXPECT_EQ(Player_Tps_Controller::crimes_reported, 3) << "the third crime lights the first star";
    EXPECT_EQ(AI_Manager::counter_increment_star, 2);
    EXPECT_NEAR(AI_Manager::timer_decrement_police_stars, 15, 0.05f);
    const double star_at = engine::time::game_time();

    // Until the level drops: each officer is placed where the camera does not see it, and they shoot.
    std::vector<bool> was_active(m->all_ai_police_characters_spawned.size(), false);
    int arrivals = 0;
    const int shots_before = CharacterCombatTally::shots;
    while (level() > 0 && engine::time::game_time() - star_at < 20) {
        s.frames(1);
        const engine::Camera* cam = engine::Camera::main();
        for (std::size_t i = 0; i < was_active.size(); ++i) {
            GameObject* o = m->all_ai_police_characters_spawned[i].get();
            const bool active = o && o->active_in_hierarchy();
            if (active && !was_active[i]) {
                ++arrivals;
                EXPECT_TRUE(o->compare_tag(tags::Enemy_Police));
                const Vec3 p = o->transform().position();
                EXPECT_FALSE(cam->in_view(engine::Bounds{p - Vec3{0.3f, 0, 0.3f}, p + Vec3{0.3f, 1.8f, 0.3f}}))
                    << "officer " << i << " arrived in view";
                // (One placed in the very frame the level clears has stood down already.)
                if (level() > 0) {
                    EXPECT_EQ(o->get_component<EnemySubscribe>()->target.get(), s.hero());
                }
            }
            was_active[i] = active;
        }
    }
    EXPECT_GE(arrivals, 1);
    EXPECT_GT(CharacterCombatTally::shots, shots_before) << "the officers shoot";
    EXPECT_GT(CharacterCombatTally::hero_hits, 0);
    EXPECT_EQ(level(), 0);
    EXPECT_NEAR(engine::time::game_time() - star_at, 15, 0.1) << "the countdown, never restarted";
    const nlohmann::json state = engine::runtime::state_snapshot();
    EXPECT_EQ(state["wanted_level"], 0);
    EXPECT_EQ(state["wanted_crimes"], 0);
    EXPECT_EQ(state["active"]["officers"].get<int>(), officers(*m));
    const GameObject* strip = GameObject::find("police_star_img");
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->get_component<engine::Image>()->fill_amount(), 0);
}

TEST_F(Police, ThreeStarsBringChasingPoliceCarsAndFiveStarsSoldiers) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    AI_Manager* m = city_for_a_chase(s);
    ASSERT_NE(m, nullptr);

    m->star_change_third();
    const GameObject* strip = GameObject::find("police_star_img");
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->get_component<engine::Image>()->fill_amount(), 0.6f);
    // Police cars come out of the camera's view and close in; their officers get out.
    float nearest_start = -1, nearest = 1e9f;
    bool lit = false, released = false, officer_seen_out = false;
    for (int i = 0; i < 60 * 30; ++i) {
        s.frames(1);
        for (GameObject* car : GameObject::find_objects_with_tag(tags::Five_Star)) {
            auto* ai = car->get_component<main_car_ai_script>();
            if (!ai) continue;
            const float d = (car->transform().position() - s.hero()->transform().position()).magnitude();
            if (nearest_start < 0) nearest_start = d;
            nearest = std::min(nearest, d);
            released = released || ai->not_more_police;
            // The officer sits in the car until it stops, then stands in the street to fight.
            if (const GameObject* o = ai->Driver.get(); o && ai->not_more_police)
                officer_seen_out = officer_seen_out || (o->active_in_hierarchy() && !o->transform().parent());
            const engine::Transform* siren = car->transform().find("siren");
            lit = lit || (siren && siren->game_object()->active_self());
        }
    }
    nlohmann::json state = engine::runtime::state_snapshot();
    EXPECT_EQ(state["wanted_level"], 3);
    const int cars = state["active"]["police_cars"];
    EXPECT_GE(cars, 1);
    EXPECT_LE(m->count_police_active_cars, 3) << "three stars allow three police cars";
    EXPECT_EQ(cars, content::police_cars_on_streets());
    EXPECT_LT(nearest, nearest_start - 10) << "a police car closed in";
    EXPECT_TRUE(lit) << "siren on at three stars";
    EXPECT_TRUE(released) << "an officer got out";
    EXPECT_TRUE(officer_seen_out) << "and stood in the street";
    EXPECT_EQ(officers(*m, tags::Enemy_Army), 0) << "no soldiers below five stars";

    m->star_change_fifth();
    const int police_before = officers(*m, tags::Enemy_Police);
    s.frames(60 * 12);
    EXPECT_GE(officers(*m, tags::Enemy_Army), 1) << "soldiers at five stars";
    EXPECT_LE(officers(*m, tags::Enemy_Police), police_before) << "and no more police officers";
    EXPECT_LE(m->count_police_active_cars, 6);
    state = engine::runtime::state_snapshot();
    EXPECT_EQ(state["wanted_level"], 5);
    EXPECT_NEAR(state["wanted_countdown"].get<double>(), 38, 0.1);

    // The ad timer's one-star call: the cars on the streets go dark and quiet.
    m->star_change_first();
    s.frames(1);
    int dark = 0;
    for (GameObject* car : GameObject::find_objects_with_tag(tags::Five_Star)) {
        if (!car->get_component<main_car_ai_script>()) continue;
        const engine::Transform* siren = car->transform().find("siren");
        const engine::Transform* lamp = car->transform().find("Body/light_bar/lamp_red");
        ASSERT_TRUE(siren && lamp);
        EXPECT_FALSE(siren->game_object()->active_self());
        EXPECT_FALSE(lamp->game_object()->active_self());
        ++dark;
    }
    EXPECT_GE(dark, 1);
}

// Police cars put themselves away beyond the rest radius; those gone free their places, so the
// chase goes on with new cars while the level lasts, never more on the streets than its limit.
TEST_F(Police, PoliceCarsThatAreGoneAreReplacedWhileTheLevelLasts) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    AI_Manager* m = city_for_a_chase(s);
    ASSERT_NE(m, nullptr);
    m->star_change_third();
    for (int i = 0; i < 60 * 60 && m->count_police_active_cars < 3; ++i) s.frames(1);
    ASSERT_EQ(m->count_police_active_cars, 3) << "three stars' three police cars came";
    for (GameObject* car : GameObject::find_objects_with_tag(tags::Five_Star))
        if (!car->is_template() && car->get_component<main_car_ai_script>()) engine::destroy(car);
    s.frames(1);
    ASSERT_EQ(content::police_cars_on_streets(), 0);
    m->star_change_third();  // the level goes on
    int most = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        s.frames(1);
        most = std::max(most, content::police_cars_on_streets());
    }
    EXPECT_GE(most, 1) << "new police cars after the first ones were gone";
    EXPECT_LE(most, 3);
}

// When the countdown clears the level the officers on the streets stand down: guns away, no
// more shots at the hero, and off along the pavement like anyone else, until they are far enough
// from the camera to rest. Hitting one again is a fight again.
TEST_F(Police, OfficersStandDownWhenTheLevelClears) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    AI_Manager* m = city_for_a_chase(s);
    ASSERT_NE(m, nullptr);
    m->star_change_first();
    const int shots_at_start = CharacterCombatTally::shots;
    while (level() > 0) s.frames(1);  // 15 s
    ASSERT_GE(officers(*m), 1) << "no officer came";
    EXPECT_GT(CharacterCombatTally::shots, shots_at_start) << "they shot while the level lasted";
    s.frames(60);
    const int shots = CharacterCombatTally::shots;
    const int hits = CharacterCombatTally::hero_hits;
    s.frames(60 * 5);
    EXPECT_EQ(CharacterCombatTally::shots, shots) << "shots at zero stars";
    EXPECT_EQ(CharacterCombatTally::hero_hits, hits);
    for (const auto& r : m->all_ai_police_characters_spawned) {
        GameObject* g = r.get();
        if (!g || !g->active_in_hierarchy()) continue;
        auto* brain = g->get_component<EnemySubscribe>();
        EXPECT_NE(brain->ai_behaviour_action, AI_Behaviour_Actions::Melee_Fight_and_shooting) << g->name();
        EXPECT_NE(brain->target.get(), s.hero()) << g->name();
    }
}

}  // namespace
