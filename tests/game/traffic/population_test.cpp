// The population manager: pools copied at start-up, the routines' node choice (the random
// minimum distances and the view alternation), the requests' free-space test, counters and
// limits, and the pick of a resting member.
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

class Population : public Street {
protected:
    GameObject* manager_object = nullptr;
    AI_Manager* m = nullptr;

    Population() {
        // The camera looks along +Z from the origin: nodes ahead are in view, nodes behind not.
        camera->transform().set_position({0, 2, 0});
        camera->transform().set_rotation(engine::Quat::identity());
        manager_object = GameObject::create("manager");
        m = manager_object->add_component<AI_Manager>();
        m->radius_for_creating_ai_cars = 90;
        m->radius_for_creating_ai_humans = 80;
        m->cars = 10;
        m->human = 10;
        m->radius_avoid_near_obstacle = 5;
        m->radius_avoid_near_human = 1;
        m->mask_for_forward_path = engine::layers::bit(kForwardLayer);
        m->mask_for_backward_path = engine::layers::bit(kBackwardLayer);
        m->mask_for_humanai_path = engine::layers::bit(kHumanLayer);
        m->mask_for_near_cars = engine::layers::bit(kCarLayer);
        m->mask_for_near_human = engine::layers::bit(kCarLayer);
        // Start-up with empty pools; the tests run single passes by hand.
        frames(1);
        m->stop_all_routines();
    }

    // Pool members without the routines running: plain objects the requests can place.
    std::vector<GameObject*> members(std::vector<engine::Ref<GameObject>>& pool, int n, int active) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) {
            GameObject* g = GameObject::create("member_" + std::to_string(i));
            g->transform().set_position({200.0f + 10.0f * static_cast<float>(i), 0, 200});
            g->set_active(i < active);
            pool.emplace_back(g);
            out.push_back(g);
        }
        return out;
    }
};

TEST_F(Population, StartUpCopiesEveryPoolOnceAndStartsAtRest) {
    Car a = make_car({300, 0, 0}, 0, false);
    Car b = make_car({310, 0, 0}, 0, false);
    manager_object = GameObject::create("manager");
    manager_object->set_active(false);
    m = manager_object->add_component<AI_Manager>();
    m->radius_for_creating_ai_cars = 90;
    m->cars_ai = {a.root, b.root};
    m->total_cars_pool_spawned = 5;
    GameObject* walker = GameObject::create("walker");
    walker->set_active(false);
    m->humans_ai = {walker};
    m->total_human_pool_spawned = 3;
    GameObject* cop = GameObject::create("cop");
    GameObject* soldier = GameObject::create("soldier");
    m->police_humans_ai = {cop, soldier};
    m->Police_human = 2;
    manager_object->set_active(true);
    frames(2);
    ASSERT_EQ(m->all_cars_spawned.size(), 5u);
    ASSERT_EQ(m->all_ai_characters_spawned.size(), 3u);
    ASSERT_EQ(m->all_ai_police_characters_spawned.size(), 2u);
    EXPECT_EQ(m->all_ai_police_characters_spawned[0]->name(), "cop");
    EXPECT_EQ(m->all_ai_police_characters_spawned[1]->name(), "soldier");
    EXPECT_EQ(m->default_police_human, 2);
    // The first copies follow the template list; cars rest after their own start-up.
    EXPECT_EQ(m->all_cars_spawned[0]->transform().position(), (Vec3{300, 0, 0}));
    EXPECT_EQ(m->all_cars_spawned[1]->transform().position(), (Vec3{310, 0, 0}));
    for (auto& c : m->all_cars_spawned) EXPECT_FALSE(c->active_self());
    EXPECT_EQ(main_car_ai_script::radius_to_destroy_vehicle, 90);
    // The first manager keeps the singleton.
    EXPECT_NE(AI_Manager::ai_manager_singleton.get(), m);
    EXPECT_TRUE(AI_Manager::ai_manager_singleton);
}

TEST_F(Population, TheCarPassesDrawTheirMinimumDistanceAndNeverTakeANearerNode) {
    struct Row {
        int radius;
        bool backward;
        int lo, hi;  // the draw's range, upper bound excluded (a single value when equal)
    };
    const Row rows[] = {{60, false, 20, 60}, {60, true, 30, 60}, {20, false, 20, 20}, {10, true, 30, 30}};
    // Nodes in view at 12 m and 25 m: the near one never qualifies.
    GameObject* fwd = make_path({{0, 0, 12}, {0, 0, 25}}, kForwardLayer, "fwd");
    GameObject* bwd = make_path({{0, 0, 12}, {0, 0, 25}}, kBackwardLayer, "bwd");
    (void)fwd;
    (void)bwd;
    std::vector<GameObject*> pool = members(m->all_cars_spawned, 1, 0);
    for (const Row& r : rows) {
        m->radius_for_creating_ai_cars = r.radius;
        for (int pass = 0; pass < 40; ++pass) {
            pool[0]->set_active(false);
            pool[0]->transform().set_position({200, 0, 200});
            AI_Manager::once = false;
            m->visible_fwd = false;
            m->visible_bwd = true;  // so the backward pass, too, wants a node in view
            m->start_routine(r.backward ? "update_ai_backward_path" : "update_ai");
            m->stop_all_routines();
            const float d = m->random_starting_distance;
            if (r.lo == r.hi) EXPECT_EQ(d, static_cast<float>(r.lo)) << r.radius;
            else {
                EXPECT_GE(d, static_cast<float>(r.lo));
                EXPECT_LT(d, static_cast<float>(r.hi));
            }
            if (pool[0]->active_self()) {
                const Vec3 p = pool[0]->transform().position();
                EXPECT_GT(p.z, d) << "a node nearer than the minimum was taken";
            }
        }
    }
}

TEST_F(Population, TheFirstForwardRequestGoesInViewTheFirstBackwardOutOfView) {
    make_path({{0, 0, -50}, {0, 0, 50}}, kForwardLayer, "fwd");
    make_path({{0, 0, -50}, {0, 0, 50}}, kBackwardLayer, "bwd");
    std::vector<GameObject*> pool = members(m->all_cars_spawned, 2, 0);
    m->radius_for_creating_ai_cars = 60;
    m->start_routine("update_ai");
    m->stop_all_routines();
    EXPECT_TRUE(m->visible_fwd);
    AI_Manager::once = false;
    m->start_routine("update_ai_backward_path");
    m->stop_all_routines();
    EXPECT_TRUE(m->visible_bwd);
    std::vector<float> zs;
    for (GameObject* g : pool)
        if (g->active_self()) zs.push_back(g->transform().position().z);
    ASSERT_EQ(zs.size(), 2u);
    EXPECT_EQ(zs[0] + zs[1], 0.0f);  // one at +50 (in view) and one at -50 (behind)
    // The forward car went in view: the camera looks along +Z.
    for (GameObject* g : pool)
        if (g->active_self() && g->transform().position().z > 0) {
            EXPECT_TRUE(engine::Camera::main()->in_view(engine::Bounds::from_center_size(g->transform().position(), {1, 1, 1})));
        }
}

TEST_F(Population, CarRequestLimitsByQuality) {
    // Accepted while the three counters sum to at most 15 at quality 0, at most 10 otherwise.
    struct Row {
        int quality, active_cars, humans, police;
        bool accepted;
    };
    const Row rows[] = {{0, 5, 5, 5, true},  {0, 6, 5, 5, false}, {0, 3, 12, 0, true},
                        {1, 4, 3, 3, true},  {1, 5, 3, 3, false}, {3, 0, 11, 0, false},
                        {0, 11, 0, 0, false}};  // more than `cars` active
    GameObject* node = make_path({{0, 0, 40}})->transform().child(0)->game_object();
    for (const Row& r : rows) {
        m->all_cars_spawned.clear();
        std::vector<GameObject*> pool = members(m->all_cars_spawned, 20, r.active_cars);
        AI_Manager::quality_level = r.quality;
        m->traffic_human_counter = r.humans;
        m->traffic_police_counter = r.police;
        m->traffic_car_counter = 0;
        m->Create_cars_intelligently(node);
        EXPECT_EQ(AI_Manager::create_car_or_not, r.accepted)
            << "quality " << r.quality << " sum " << r.active_cars + r.humans + r.police;
        EXPECT_EQ(m->traffic_car_counter, 0);
        int now_active = 0;
        for (GameObject* g : pool) now_active += g->active_self() ? 1 : 0;
        EXPECT_EQ(now_active, r.active_cars + (r.accepted ? 1 : 0));
        for (GameObject* g : pool) engine::destroy(g);
        frames(1);
    }
}

TEST_F(Population, ABlockedNodeGetsNoCarAndTheCountersStay) {
    GameObject* node = make_path({{0, 0, 40}})->transform().child(0)->game_object();
    GameObject* parked = GameObject::create("parked");
    parked->set_layer(kCarLayer);
    parked->transform().set_position({0, 0.5f, 43});
    parked->add_component<engine::BoxCollider>();
    std::vector<GameObject*> pool = members(m->all_cars_spawned, 3, 1);
    m->traffic_car_counter = 4;
    m->traffic_human_counter = 2;
    AI_Manager::create_car_or_not = true;
    m->Create_cars_intelligently(node);
    EXPECT_FALSE(AI_Manager::create_car_or_not);
    EXPECT_EQ(m->traffic_car_counter, 4);
    EXPECT_EQ(m->traffic_human_counter, 2);
    EXPECT_FALSE(pool[1]->active_self());
    EXPECT_FALSE(pool[2]->active_self());
    EXPECT_FALSE(AI_Manager::once);
}

TEST_F(Population, AnAcceptedRequestWithEveryCarBusyPlacesNothing) {
    GameObject* path = make_path({{0, 0, 40}, {0, 0, 60}});
    std::vector<GameObject*> pool = members(m->all_cars_spawned, 3, 3);
    m->cars = 5;
    m->Create_cars_intelligently(path->transform().child(1)->game_object());
    EXPECT_TRUE(AI_Manager::create_car_or_not);
    EXPECT_FALSE(AI_Manager::once);
    for (GameObject* g : pool) EXPECT_EQ(g->transform().position().z, 200.0f);
}

TEST_F(Population, ACarIsPlacedOnTheNodeWithItsPathAndSiblingIndex) {
    GameObject* path = make_path({{0, 0, 40}, {0, 0, 60}, {20, 0, 60}});
    Car car = make_car({300, 0, 300}, 0, false);
    m->all_cars_spawned = {car.root};
    m->Create_cars_intelligently(path->transform().child(2)->game_object());
    ASSERT_TRUE(car.root->active_self());
    EXPECT_EQ(car.root->transform().position(), (Vec3{20, 0, 60}));
    EXPECT_EQ(car.ai->path_ref.get(), path);
    EXPECT_EQ(car.ai->currentnode, 2);
    EXPECT_TRUE(AI_Manager::once);
    // On activation it faces the next node (node 0, after the last).
    const Vec3 f = car.root->transform().forward();
    EXPECT_NEAR(f.x, -20.0f / std::sqrt(20.0f * 20.0f + 20.0f * 20.0f), 1e-3f);
}

TEST_F(Population, TwoPedestrianRequestsInARowCountTheSamePeopleTwice) {
    GameObject* path = make_path({{0, 0.0f, 30}, {5, 0, 30}}, kHumanLayer);
    std::vector<GameObject*> pool = members(m->all_ai_characters_spawned, 8, 3);
    m->human = 5;
    AI_Manager::count = 2;
    m->Create_humans_intelligently(path->transform().child(0)->game_object());
    EXPECT_TRUE(AI_Manager::create_human_or_not);
    EXPECT_EQ(m->traffic_human_counter, 3);  // kept after acceptance
    EXPECT_EQ(AI_Manager::count, 0);         // reset once it had reached 2
    EXPECT_FALSE(AI_Manager::once);          // pedestrians do not set the cars' flag
    // Now 4 active; the carried 3 make 7 > 5: refused, and the count starts afresh.
    m->Create_humans_intelligently(path->transform().child(1)->game_object());
    EXPECT_FALSE(AI_Manager::create_human_or_not);
    EXPECT_EQ(m->traffic_human_counter, 0);
    m->Create_humans_intelligently(path->transform().child(1)->game_object());
    EXPECT_TRUE(AI_Manager::create_human_or_not);
}

TEST_F(Population, ThePresetsWriteTheLimitsAndRadii) {
    m->apply_population_preset(1);
    EXPECT_EQ(AI_Manager::quality_level, 1);
    EXPECT_EQ(m->cars, 7);
    EXPECT_EQ(m->human, 7);
    EXPECT_EQ(m->radius_for_creating_ai_cars, 80);
    EXPECT_EQ(m->radius_for_creating_ai_humans, 60);
    m->apply_population_preset(7);  // no such preset: nothing changes
    EXPECT_EQ(m->cars, 7);
}

TEST_F(Population, APathDrawsEachNodeFromTheOneBeforeAndNodeZeroFromTheLastOrTheOrigin) {
    struct Row {
        std::vector<Vec3> nodes;
        Vec3 first_from;
    };
    const Row rows[] = {{{{5, 0, 5}}, {0, 0, 0}}, {{{5, 0, 5}, {9, 0, 5}, {9, 0, 9}}, {9, 0, 9}}};
    for (const Row& r : rows) {
        GameObject* path = make_path(r.nodes);
        std::vector<Vec3> pairs;
        path->get_component<Path_maker>()->drawing(pairs);
        // Per node: its line (one pair) and three circles of 12 segments.
        ASSERT_EQ(pairs.size(), r.nodes.size() * (2 + 3 * 12 * 2));
        EXPECT_EQ(pairs[0], r.first_from);
        EXPECT_EQ(pairs[1], r.nodes[0]);
        for (std::size_t i = 2; i < 2 + 72; ++i) EXPECT_NEAR((pairs[i] - r.nodes[0]).magnitude(), 0.3f, 1e-4f);
        if (r.nodes.size() > 1) {
            EXPECT_EQ(pairs[2 + 72], r.nodes[0]);  // node 1's line from node 0
        }
        engine::destroy(path);
        frames(1);
    }
}

}  // namespace
