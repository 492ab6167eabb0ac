// Car damage: smoke at 10, the explosion at 0 with its wreck parts and blast, the wreck
// tidied and the car back at rest in its pool, the driver hurt only while seated, the hero
// taken out of the seat, and crashes between cars.
#include "game/characters/character_callouts.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_tps_controller.h"
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

struct Damage : Street {
    bool smoking(const Car& c) const { return c.ai->car_health_down_smoke->active_self(); }
    bool exploded(const Car& c) const { return c.ai->Exploded_objects_parent->active_self(); }

    // A person: body, ragdoll switch and health, tagged as a character.
    GameObject* person(Vec3 at, const std::string& tag = "Enemy_Civilian") {
        GameObject* p = GameObject::create("person");
        p->set_tag(tag);
        p->transform().set_position(at);
        p->add_component<engine::Rigidbody>()->set_mass(70);
        p->add_component<engine::CapsuleCollider>()->set_center({0, 1, 0});
        p->add_component<RagdollHelper>();
        p->add_component<Generic_Health_System>()->health = 100;
        return p;
    }
};

TEST_F(Damage, SmokeAtTenAndTheExplosionAtZeroOneCheckApart) {
    struct Row {
        float start;
        std::vector<float> hits;           // one hit before each check
        std::vector<int> smoke, explode;   // state after each check
    };
    const Row rows[] = {
        {12, {5, 5, 5}, {1, 1, 1}, {0, 0, 1}},  // 7 smokes, 2 does not explode, -3 does
        {12, {20, 0}, {1, 1}, {0, 1}},          // -8 smokes first, explodes at the next check
        {100, {90, 0, 0}, {1, 1, 1}, {0, 0, 0}}, // a super kick's 10 only smokes
    };
    for (const Row& r : rows) {
        Car c = make_car({}, 0, false);
        c.ai->mission_car = true;
        c.root->set_active(true);
        c.ai->Car_health = r.start;
        for (std::size_t i = 0; i < r.hits.size(); ++i) {
            c.ai->Car_health -= r.hits[i];
            frames(1);
            EXPECT_EQ(smoking(c), r.smoke[i] != 0) << r.start << " check " << i;
            EXPECT_EQ(exploded(c), r.explode[i] != 0) << r.start << " check " << i;
        }
        engine::destroy(c.root);
        frames(1);
    }
}

TEST_F(Damage, TheExplosionSwapsTheBodyForFlyingWreckAndTheCarGoesBackToRest) {
    GameObject* path = make_path({{0, 0, 0}, {0, 0, 200}});
    Car c = make_car({}, 0);
    place(c, path, 0);
    frames(10);
    std::vector<Vec3> rest_places;
    for (auto& p : c.ai->all_exploding_objects) rest_places.push_back(p->transform().local_position());
    c.ai->Car_health = -50;
    frames(2);  // smoke, then the explosion
    ASSERT_TRUE(exploded(c));
    EXPECT_FALSE(c.ai->Body->active_self());
    EXPECT_FALSE(c.ai->Wheel_Meshes->active_self());
    EXPECT_FALSE(c.ai->Wheel_Colliders->active_self());
    EXPECT_TRUE(c.rb->is_kinematic());
    seconds(0.15f);
    for (auto& r : c.ai->rigid_for_exploded_objects) {
        EXPECT_FALSE(r->is_kinematic());
        EXPECT_GT(r->velocity().magnitude(), 1.0f) << "flung apart";
    }
    seconds(0.1f);
    EXPECT_FALSE(smoking(c)) << "the smoke ends 0.2 s after the blast";
    EXPECT_TRUE(c.root->active_self());
    seconds(5.0f);
    EXPECT_FALSE(c.root->active_self()) << "back at rest in the pool";
    for (std::size_t i = 0; i < rest_places.size(); ++i) {
        EXPECT_TRUE(engine::approx_equal(c.ai->all_exploding_objects[i]->transform().local_position(), rest_places[i]));
        EXPECT_TRUE(c.ai->rigid_for_exploded_objects[i]->is_kinematic());
    }
    // Used again: intact, full health, and it can explode once more.
    place(c, path, 0);
    EXPECT_EQ(c.ai->Car_health, 100.0f);
    EXPECT_TRUE(c.ai->Body->active_self());
    EXPECT_FALSE(exploded(c));
    EXPECT_FALSE(c.rb->is_kinematic());
    EXPECT_TRUE(c.ai->explode_once);
    EXPECT_TRUE(c.ai->car_health_smoke_bool);
}

TEST_F(Damage, APoliceCarsWreckIsDestroyedWhereAPooledCarRests) {
    GameObject* path = make_path({{0, 0, 0}, {0, 0, 200}});
    Car c = make_car({}, 0, true, "Five_Star");
    place(c, path, 0);
    frames(10);
    engine::Ref<GameObject> car(c.root);
    c.ai->Car_health = -50;
    frames(2);
    ASSERT_TRUE(exploded(c));
    seconds(5.2f);
    EXPECT_FALSE(car) << "a police car is not used again";
}

TEST_F(Damage, TheBlastThrowsAndHurtsPeopleTheHeroAndPushesCars) {
    Car c = make_car({}, 0, false);
    c.ai->mission_car = true;
    c.root->set_active(true);
    GameObject* near_person = person({4, 0, 0});
    GameObject* far_person = person({0, 0, 20});
    Car other = make_car({-3.5f, 0, 0}, 0, false);  // the push on cars reaches 5 m
    other.ai->mission_car = true;
    other.root->set_active(true);
    GameObject* hero = person({0, 0, -10}, "Player");
    auto* controller = hero->add_component<Player_Tps_Controller>();
    controller->set_enabled(false);  // only its health is used here
    controller->health.player_health = 150;
    frames(5);
    c.ai->Car_health = 0;
    frames(3);
    ASSERT_TRUE(exploded(c));
    EXPECT_LE(near_person->get_component<Generic_Health_System>()->health, 0);
    EXPECT_TRUE(near_person->get_component<RagdollHelper>()->ragdolled);
    EXPECT_EQ(far_person->get_component<Generic_Health_System>()->health, 100) << "beyond the 15 m blast";
    EXPECT_FLOAT_EQ(controller->health.player_health, 50.0f);
    EXPECT_NE(hero->get_component<RagdollHelper>()->state, RagdollState::ragdolled) << "survived: getting up";
    EXPECT_GT(other.rb->velocity().magnitude(), 0.01f);
    // A hero with less left stays down.
    engine::destroy(hero);
    GameObject* weak_hero = person({0, 0, -60}, "Player");
    auto* weak = weak_hero->add_component<Player_Tps_Controller>();
    weak->set_enabled(false);
    weak->health.player_health = 60;
    Car second = make_car({0, 0, -50}, 0, false);
    second.ai->mission_car = true;
    second.root->set_active(true);
    frames(2);
    second.ai->Car_health = 0;
    frames(3);
    EXPECT_LE(weak->health.player_health, 0.0f);
    EXPECT_EQ(weak_hero->get_component<RagdollHelper>()->state, RagdollState::ragdolled);
}

TEST_F(Damage, TheDriverDiesWithTheCarOnlyWhileSeatedInIt) {
    for (bool seated : {true, false}) {
        GameObject* driver_template = person({0, -20, 0});
        driver_template->set_active(false);
        Car d = make_car({}, 0, false);
        d.ai->Drivers = {driver_template};
        d.ai->mission_car = true;
        d.ai->start();  // the set-up again, now with a template to copy the driver from
        d.root->set_active(true);
        frames(2);
        GameObject* driver = d.ai->Driver.get();
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(driver->transform().parent(), &d.ai->car_sit_transform->transform());
        if (!seated) {
            driver->transform().set_parent(nullptr);  // dragged out long ago
            driver->transform().set_position({40, 0, 0});
        }
        d.ai->Car_health = 0;
        frames(3);
        ASSERT_TRUE(exploded(d));
        auto* health = driver->get_component<Generic_Health_System>();
        if (seated) EXPECT_LE(health->health, 0);
        else EXPECT_EQ(health->health, 100);
        EXPECT_EQ(d.ai->Driver.get(), driver) << "the reference stays for the next use";
        engine::destroy(d.root);
        engine::destroy(driver);
        engine::destroy(driver_template);
        frames(1);
    }
}

TEST_F(Damage, ACarWithNoDriverTemplatesHasNoDriver) {
    Car c = make_car({}, 0, false);
    EXPECT_FALSE(c.ai->Driver);
    c.ai->Drivers.clear();
    c.ai->start();
    EXPECT_FALSE(c.ai->Driver);
    // One template: index 0.
    GameObject* t = person({0, -20, 0});
    t->set_active(false);
    c.ai->Drivers = {t};
    c.ai->start();
    EXPECT_EQ(c.ai->rand_numb_generator_for_driver, 0);
    EXPECT_TRUE(c.ai->Driver);
}

TEST_F(Damage, AnExplosionTakesTheHeroOutOfTheSeatEvenWhileGettingIn) {
    Car c = make_car({}, 0, false);
    c.ai->mission_car = true;
    c.root->set_active(true);
    GameObject* hero = person({0, 0, 0}, "Player");
    auto* controller = hero->add_component<Player_Tps_Controller>();
    controller->set_enabled(false);
    controller->health.player_health = 500;
    // Half way into the car: seated under the seat, the door not yet closed, not yet driving.
    hero->transform().set_parent(&c.ai->car_sit_transform->transform(), false);
    controller->car.car_door_open_smoothness = true;
    controller->car.go_towards_car_door = true;
    controller->car.Drive = true;
    frames(1);
    c.ai->Car_health = 0;
    frames(2);
    seconds(0.3f);
    EXPECT_EQ(hero->transform().parent(), nullptr);
    EXPECT_FALSE(controller->car.car_door_open_smoothness);
    EXPECT_FALSE(controller->car.go_towards_car_door);
    EXPECT_FALSE(controller->car.Drive);
    seconds(5.0f);
    EXPECT_FALSE(c.root->active_self());
    EXPECT_TRUE(hero->active_self()) << "the hero is not switched off with the car";
}

TEST_F(Damage, ACrashCostsTheOtherCarTenOrFiveWhenThePlayerDrives) {
    for (bool player : {false, true}) {
        Car hit = make_car({0, 0, 20}, 90, false);
        hit.ai->mission_car = true;
        hit.root->set_active(true);
        Car ram = make_car({0, 0, 12}, 0, false);
        ram.ai->mission_car = true;
        ram.ai->check_player = player;
        ram.root->set_active(true);
        frames(5);
        ram.rb->set_velocity({0, 0, 12});
        seconds(1.5f);
        EXPECT_LE(hit.ai->Car_health, player ? 95.0f : 90.0f) << player;
        EXPECT_EQ(static_cast<int>(100 - hit.ai->Car_health) % (player ? 5 : 10), 0) << player;
        engine::destroy(hit.root);
        engine::destroy(ram.root);
        frames(1);
    }
}

}  // namespace

// The people reach a car through the calls the cars install: a shot on a car's collider costs
// its script exactly 5 (the root of the collider names the car), and a knock-down by a car
// finds the body the player left in it.
TEST_F(Damage, PeopleReachACarThroughItsScript) {
    Car c = make_car({}, 0);
    frames(1);
    const float before = c.ai->Car_health;
    EXPECT_TRUE(character_callouts::damage_car(c.root, 5));
    EXPECT_EQ(c.ai->Car_health, before - 5);
    GameObject* left_behind = GameObject::create("player_driver");
    c.ai->Player_Driver = left_behind;
    GameObject* driver = nullptr;
    EXPECT_TRUE(character_callouts::car_player_driver(c.root, driver));
    EXPECT_EQ(driver, left_behind);
    GameObject* wall = GameObject::create("wall");
    EXPECT_FALSE(character_callouts::damage_car(wall, 5)) << "no car script: no car";
    EXPECT_FALSE(character_callouts::car_player_driver(wall, driver));
}
