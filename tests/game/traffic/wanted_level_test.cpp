// The wanted level: crimes climbing the cumulative thresholds, the countdown in scaled game time,
// the direct setters, the police loops sharing one flag, the officer of the level's kind, and the
// police-car operation's limits.
#include "engine/core/time.h"
#include "game/characters/enemy_subscribe.h"
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

// Builds one small world per test: a tagged player, a star strip and an AI_Manager whose own
// routines are stopped, so the loops that run later are the ones a test starts. The level, crime
// counter and countdown are statics of AI_Manager, while the officer pool, car count and routines
// are reached through m, so checks look in both places.
class WantedLevel : public Street {
protected:
    GameObject* player = nullptr;
    GameObject* manager_object = nullptr;
    AI_Manager* m = nullptr;
    engine::Image* strip = nullptr;

    WantedLevel() {
        // The camera looks along +Z from the origin: nodes behind it are out of view.
        camera->transform().set_position({0, 2, 0});
        camera->transform().set_rotation(engine::Quat::identity());
        player = GameObject::create("hero");
        player->set_tag("Player");
        GameObject* canvas = GameObject::create("strip");
        strip = canvas->add_component<engine::Image>();
        manager_object = GameObject::create("manager");
        m = manager_object->add_component<AI_Manager>();
        m->radius_for_creating_ai_humans = 80;
        m->radius_avoid_near_human = 1;
        m->mask_for_humanai_path = engine::layers::bit(kHumanLayer);
        // A different layer from the path mask above, so the trigger spheres of the nodes
        // themselves are not in the near-human mask.
        m->mask_for_near_human = engine::layers::bit(kCarLayer);
        m->police_star_img = strip;
        // The frame has to come before the stop: routines begun during it would otherwise outlive
        // the constructor and upset the loop counts.
        frames(1);
        // Only the police loops run in these tests.
        m->stop_all_routines();
    }

    // The calls follow each other with no frame between, so the countdown does not run down inside
    // a batch.
    void crimes(int n) {
        for (int i = 0; i < n; ++i) m->police_five_stars();
    }
    int level() const { return static_cast<int>(AI_Manager::police_star); }

    // A resting pool officer: a brain that sits still, tagged as police or army.
    EnemySubscribe* officer(const char* tag, bool active = false) {
        GameObject* g = GameObject::create(tag);
        g->set_tag(tag);
        // Far from every node the tests use, so an officer found at a node must have been moved
        // there.
        g->transform().set_position({300, 0, 300});
        auto* brain = g->add_component<EnemySubscribe>();
        brain->mission_enemy = true;
        brain->set_enabled(false);
        g->set_active(active);
        // The list and Police_human grow together; a test that empties one has to reset the other
        // as well.
        m->all_ai_police_characters_spawned.emplace_back(g);
        ++m->Police_human;
        return brain;
    }
    GameObject* pedestrian_node(Vec3 at) {
        GameObject* n = GameObject::create("sidewalk_node");
        n->transform().set_position(at);
        n->set_layer(kHumanLayer);
        auto* s = n->add_component<engine::SphereCollider>();
        s->set_radius(0.5f);
        s->set_trigger(true);
        return n;
    }
};

// The thresholds are 3, 5, 8, 12 and 18 crimes in all. A crime that raises the level is not added
// to the counter, so counter plus level gives the total: after the eighth crime the counter is 5
// at level 3, after the eighteenth 13 at level 5. Further crimes at five stars leave it at 13.
TEST_F(WantedLevel, CrimesClimbTheCumulativeThresholdsAndTheCountdownDropsTheLevel) {
    struct Step {
        float wait;  // seconds before the crimes
        int crimes;
        int level, counter;
        float countdown;  // checked while the level is above zero
        const char* why;
    };
    const Step script[] = {
        {0, 2, 0, 2, 0, "two crimes only count"},
        {0, 1, 1, 2, 15, "the third gives one star and 15 s"},
        {5, 1, 1, 3, 10, "a crime below the next threshold leaves the countdown running"},
        {10.1f, 0, 0, 0, 0, "15 s after the star the level drops and the counter clears"},
        {0, 2, 0, 2, 0, "after expiry the counting starts again"},
        {0, 1, 1, 2, 15, "three crimes to one star again"},
        {0, 2, 2, 3, 30, "the fifth crime in all gives two stars"},
        {0, 3, 3, 5, 40, "the eighth three"},
        {0, 4, 4, 8, 45, "the twelfth four"},
        {0, 6, 5, 13, 50, "the eighteenth five, with 50 s"},
        {10, 1, 5, 13, 20, "a crime at five stars sets 20 s, shortening the 40 s left"},
        {20.1f, 0, 0, 0, 0, "and the level drops 20 s later"},
    };
    // The rows are one continuous story: each starts from the level, counter and countdown the row
    // before left, so they cannot be reordered or run alone.
    for (const Step& s : script) {
        seconds(s.wait);
        crimes(s.crimes);
        EXPECT_EQ(level(), s.level) << s.why;
        EXPECT_EQ(AI_Manager::counter_increment_star, s.counter) << s.why;
        EXPECT_FLOAT_EQ(strip->fill_amount(), kWantedStarLevels[static_cast<std::size_t>(s.level)].fill) << s.why;
        if (s.level > 0) {
            EXPECT_NEAR(AI_Manager::timer_decrement_police_stars, s.countdown, 0.05f) << s.why;
        }
    }
}

TEST_F(WantedLevel, TheCountdownRunsInScaledGameTime) {
    struct Case {
        float scale, real_seconds, left;
    };
    // Every case restarts from 15 s. Five seconds at scale 0 take nothing off, four at 0.25 take 1
    // s and leave 14, and four at full speed leave 11.
    for (const Case c : {Case{0, 5, 15}, Case{0.25f, 4, 14}, Case{1, 4, 11}}) {
        m->star_change_first();
        engine::time::set_time_scale(c.scale);
        seconds(c.real_seconds);
        engine::time::set_time_scale(1);
        EXPECT_NEAR(AI_Manager::timer_decrement_police_stars, c.left, 0.05f) << "time scale " << c.scale;
        EXPECT_EQ(level(), 1);
    }
}

TEST_F(WantedLevel, DirectSettersJumpToTheirLevelAndLeaveTheCounter) {
    struct Case {
        void (*setter)(AI_Manager&);
        int level;
        float fill, countdown;
    };
    // The order jumps down as well as up, which shows that a setter does not depend on the level
    // before it.
    const Case cases[] = {{[](AI_Manager& a) { a.star_change_fourth(); }, 4, 0.8f, 45},
                          {[](AI_Manager& a) { a.star_change_first(); }, 1, 0.2f, 15},
                          {[](AI_Manager& a) { a.star_change_fifth(); }, 5, 1.0f, 50},
                          {[](AI_Manager& a) { a.star_change_secnd(); }, 2, 0.4f, 30},
                          {[](AI_Manager& a) { a.star_change_third(); }, 3, 0.6f, 40}};
    // None of the setters' levels or countdowns is 10, so a setter that wrote its own value here
    // would be noticed.
    AI_Manager::counter_increment_star = 10;
    int loops = m->running_routines();
    for (const Case& c : cases) {
        c.setter(*m);
        EXPECT_EQ(level(), c.level);
        EXPECT_FLOAT_EQ(strip->fill_amount(), c.fill);
        EXPECT_FLOAT_EQ(AI_Manager::timer_decrement_police_stars, c.countdown);
        EXPECT_EQ(AI_Manager::counter_increment_star, 10) << "the setters leave the counter alone";
        EXPECT_EQ(m->running_routines(), ++loops) << "one more police loop per call";
    }
}

TEST_F(WantedLevel, LoopsShareTheirFlagPlaceOutOfViewAndAllEndAtZero) {
    // Both nodes are 30 units from the origin, so only the view direction separates them.
    pedestrian_node({0, 0, 30});                        // in view: never used
    GameObject* behind = pedestrian_node({0, 0, -30});  // out of view
    std::vector<EnemySubscribe*> cops;
    for (int i = 0; i < 6; ++i) cops.push_back(officer("Enemy_Police"));
    auto placed = [&] {
        int n = 0;
        for (EnemySubscribe* c : cops) n += c->game_object()->active_self() ? 1 : 0;
        return n;
    };
    m->star_change_first();  // loop A places at once, then wakes every 5 s
    EXPECT_EQ(placed(), 1);
    EXPECT_EQ(cops[0]->transform().position(), behind->transform().position());
    EXPECT_EQ(cops[0]->ai_behaviour_action, AI_Behaviour_Actions::Melee_Fight_and_shooting);
    EXPECT_EQ(cops[0]->target.get(), player);
    EXPECT_TRUE(cops[0]->can_shoot_short_guns);
    EXPECT_FALSE(cops[0]->can_shoot_big_guns);
    seconds(2);
    m->star_change_first();  // loop B starts 2 s later and the countdown restarts at 15 s
    EXPECT_EQ(placed(), 1) << "no wake-up since A's officer: B requests none";
    // The clock is now at 5.1 s: A, started at 0, has woken at 5, while B, started at 2, sleeps
    // until 7.
    seconds(3.1f);
    EXPECT_EQ(placed(), 2) << "A woke";
    seconds(2);
    EXPECT_EQ(placed(), 3) << "B woke";
    EXPECT_EQ(m->running_routines(), 2);
    seconds(10);
    EXPECT_EQ(level(), 0) << "15 s after the second call";
    // The level fell at 17 s. Waiting until 22.1 s covers A's wake-up at 20 and B's at 17 or 22,
    // whichever finds the level at zero.
    seconds(5);
    EXPECT_EQ(m->running_routines(), 0) << "every loop ends at its wake-up once the level is zero";
    EXPECT_FLOAT_EQ(strip->fill_amount(), 0);
}

TEST_F(WantedLevel, FiveStarsPlaceOnlySoldiers) {
    struct Case {
        int level;
        bool soldier_resting;
        const char* placed;  // the tag of the officer placed, or nullptr
    };
    const Case cases[] = {{4, true, "Enemy_Police"}, {5, true, "Enemy_Army"}, {5, false, nullptr}};
    for (const Case& c : cases) {
        // Officers left from the case before would still be candidates, so the pool and its counts
        // start empty each time.
        m->all_ai_police_characters_spawned.clear();
        m->Police_human = 0;
        m->traffic_police_counter = 0;
        EnemySubscribe* cop = officer("Enemy_Police");
        EnemySubscribe* soldier = officer("Enemy_Army", !c.soldier_resting);
        // Writing the level directly starts no loop and no countdown, so the single placement call
        // below is all that acts.
        AI_Manager::police_star = static_cast<five_star_police>(c.level);
        m->Create_police_man_intelligently(pedestrian_node({0, 0, -30}));
        const bool cop_placed = cop->game_object()->active_self();
        // In the last case the soldier is active from the start, so being active proves a
        // placement only when it began at rest.
        const bool soldier_placed = c.soldier_resting && soldier->game_object()->active_self();
        EXPECT_EQ(cop_placed, c.placed && std::string(c.placed) == "Enemy_Police") << c.level;
        EXPECT_EQ(soldier_placed, c.placed && std::string(c.placed) == "Enemy_Army") << c.level;
        if (soldier_placed) {
            EXPECT_TRUE(soldier->can_shoot_big_guns);
            EXPECT_FALSE(soldier->can_shoot_short_guns);
        }
        cop->game_object()->set_active(false);
        soldier->game_object()->set_active(false);
    }
}

TEST_F(WantedLevel, PoliceCarsUpToTheLevelsLimit) {
    Car tmpl = make_car({400, 0, 400}, 0, true, "Five_Star");
    m->police_cars_ai = {tmpl.root};
    GameObject* node = GameObject::create("lane_node");
    node->transform().set_position({0, 0, -40});
    struct Case {
        int level, made_before;
        bool car, once, loop;
    };
    // The car limits are 3, 5 and 6 for three, four and five stars; one and two stars make none
    // yet still set the flag and start a loop. At the limit, three and four stars leave both
    // alone, while five stars set the flag without a loop.
    const Case cases[] = {{1, 0, false, true, true}, {2, 0, false, true, true},  {3, 2, true, true, true},
                          {3, 3, false, false, false}, {4, 4, true, true, true}, {4, 5, false, false, false},
                          {5, 5, true, true, true},   {5, 6, false, true, false}};
    for (const Case& c : cases) {
        AI_Manager::police_star = static_cast<five_star_police>(c.level);
        m->count_police_active_cars = c.made_before;
        // Cleared so that a car found after the call can only come from this case.
        m->cop_car = nullptr;
        AI_Manager::once = false;
        const int loops = m->running_routines();
        m->Create_police_cars_smartly(node);
        const GameObject* made = m->cop_car.get();
        EXPECT_EQ(made != nullptr, c.car) << c.level << " stars, " << c.made_before << " made";
        EXPECT_EQ(m->count_police_active_cars, c.made_before + (c.car ? 1 : 0));
        EXPECT_EQ(AI_Manager::once, c.once);
        EXPECT_EQ(m->running_routines(), loops + (c.loop ? 1 : 0));
        if (made) {
            EXPECT_EQ(made->transform().position(), node->transform().position());
            EXPECT_TRUE(made->get_component<main_car_ai_script>()->police_car);
            engine::destroy(m->cop_car.get());
        }
        // A loop left running could wake during a later case and change its flag or count.
        m->stop_all_routines();
        frames(1);
    }
}

}  // namespace
