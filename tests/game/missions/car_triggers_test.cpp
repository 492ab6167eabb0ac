// The car drop zone and the delivery point, with cars pushed through them by physics: a car
// here is a root with its rigid body and car component, a body collider and two wheel
// colliders two levels below it (all tagged as a car), and its front sensor.
#include "engine/physics/rigidbody.h"
#include "game/missions/car_trigger_mission_based.h"
#include "game/missions/car_trigger_stay_mission_based.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_guide_panel.h"
#include "game/traffic/main_car_ai_script.h"
#include "missions_fixture.h"

namespace missiontest {
namespace {

struct TestCar {
    GameObject* root = nullptr;
    main_car_ai_script* ai = nullptr;
    engine::Rigidbody* rb = nullptr;
    GameObject* sensor = nullptr;
};

class CarTriggersTest : public MissionsTest {
  protected:
    void SetUp() override {
        MissionsTest::SetUp();
        start_run_with_player();
        player->transform().set_position({0, 0, -50});
        guide_panel = GameObject::create("guide_panel");
        guide_panel->set_active(false);
        guide_panel->add_component<Mission_Guide_panel>();
    }

    static GameObject* child(GameObject* parent, const std::string& name, Vec3 local) {
        GameObject* go = GameObject::create(name);
        go->transform().set_parent(&parent->transform(), false);
        go->transform().set_local_position(local);
        return go;
    }
    // A car at `at`, floating (no gravity, no ground), its own driving switched off so that
    // only the push moves it.
    TestCar car(Vec3 at) {
        TestCar c;
        c.root = GameObject::create("car");
        c.root->set_tag("AI_Cars");
        c.root->transform().set_position(at);
        c.rb = c.root->add_component<engine::Rigidbody>();
        c.rb->set_mass(60);
        c.rb->set_use_gravity(false);
        c.ai = c.root->add_component<main_car_ai_script>();
        c.ai->set_enabled(false);
        GameObject* shell = child(child(c.root, "Body", {}), "body_collider", {0, 0.75f, 0});
        shell->set_tag("AI_Cars");
        shell->add_component<engine::BoxCollider>()->set_size({1.8f, 1.0f, 4.0f});
        GameObject* wheels = child(c.root, "Wheel_Colliders", {});
        for (float z : {1.3f, -1.3f}) {
            GameObject* w = child(wheels, "wheel", {0.8f, 0.34f, z});
            w->set_tag("AI_Cars");
            w->add_component<engine::SphereCollider>()->set_radius(0.34f);
        }
        c.sensor = child(c.root, "front_sensor", {0, 0.75f, 6});
        c.ai->Sensor_collider = c.sensor;
        return c;
    }
    // Pushes the car forward (+z) or back at 10 m/s for `s` seconds, then stops it.
    void push(TestCar& c, float dir, float s) {
        c.rb->set_velocity({0, 0, 10 * dir});
        frames(static_cast<int>(s * 60));
        c.rb->set_velocity({});
    }
    // A trigger box around the origin, 8 m deep along z, 18 m across.
    template <class T>
    T* volume(const char* name) {
        GameObject* go = GameObject::create(name);
        auto* box = go->add_component<engine::BoxCollider>();
        box->set_size({18, 4, 8});
        box->set_trigger(true);
        return go->add_component<T>();
    }

    GameObject* guide_panel = nullptr;
};

TEST_F(CarTriggersTest, DropZoneCountsCarsNotCollidersAndPassesItsMissionOnce) {
    auto* zone = volume<Car_Trigger_stay_mission_based>("drop_zone");
    zone->mission_system = run.system;
    GameObject* text_go = GameObject::create("steal_car_text");
    text_go->set_active(false);
    engine::Text* text = text_go->add_component<engine::Text>();
    zone->steal_car_text = text;
    frames(1);
    EXPECT_EQ(text->text, "Steal 5 cars & leave those to destiny\nSteal Cars : 5 / 0");
    EXPECT_TRUE(text_go->active_self());

    // A tagged collider with no car behind it counts nothing.
    GameObject* crate = GameObject::create("crate");
    crate->set_tag("AI_Cars");
    crate->transform().set_position({0, 0, -20});
    crate->add_component<engine::BoxCollider>()->set_size({1, 1, 1});
    auto* crate_rb = crate->add_component<engine::Rigidbody>();
    crate_rb->set_use_gravity(false);
    crate_rb->set_velocity({0, 0, 10});
    frames(120);
    EXPECT_EQ(zone->count, 0);

    // Each car drives in from the south and parks in its own row: three colliders, one car.
    std::vector<TestCar> cars;
    auto row = [&] { return static_cast<float>(cars.size()) * 3.0f - 7.5f; };
    for (int i = 0; i < 4; ++i) {
        cars.push_back(car({row(), 0, -20}));
        push(cars.back(), 1, 2.0f);
        EXPECT_EQ(zone->count, i + 1);
        EXPECT_EQ(text->text, "Steal Cars : 5 / " + std::to_string(i + 1));
        EXPECT_FALSE(cars.back().sensor->active_self());  // parked: no braking for what's ahead
    }
    push(cars[0], 1, 2.0f);  // one drives on out of the far side
    EXPECT_EQ(zone->count, 3);
    EXPECT_EQ(text->text, "Steal Cars : 5 / 3");
    EXPECT_EQ(run.system->missions_passed(), 0);

    for (int i = 0; i < 2; ++i) {
        cars.push_back(car({row(), 0, -20}));
        push(cars.back(), 1, 2.0f);
    }
    EXPECT_EQ(zone->count, 5);
    EXPECT_EQ(run.system->missions_passed(), 1);
    frames(1);
    EXPECT_EQ(GameObject::find("steal_car_text"), nullptr);  // the goal text is gone

    // A car leaving and coming back reaches five again: the next mission stays open.
    push(cars[1], -1, 2.0f);
    EXPECT_EQ(zone->count, 4);
    push(cars[1], 1, 2.0f);
    EXPECT_EQ(zone->count, 5);
    EXPECT_EQ(run.system->missions_passed(), 1);
    EXPECT_EQ(balance(), 100);
}

TEST_F(CarTriggersTest, DeliveryPointLeadsToTheManByWhoArrives) {
    struct Case {
        const char* arrival;
        std::string guide;   // shown; empty: the point ignores the arrival
        bool sphere_woken;   // the man's own trigger switched on
    };
    const Case cases[] = {
        {"car the hero drives", "Take the car to Marco.", true},
        {"traffic car", "", false},
        {"hero on foot", "Go to the man & get your reward!", true},
        {"detector", "Take the car to Marco.", false},
        {"stranger", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.arrival);
        if (guide_panel->active_self())  // time runs again
            guide_panel->get_component<Mission_Guide_panel>()->continue_btn();
        run.system->destiny_point_selected = nullptr;
        auto* point = volume<Car_Trigger_Mission_based>("delivery_point");
        point->guide_text = "Take the car to Marco.";
        point->mission_guide = guide_panel;
        point->mission = run.system;
        GameObject* man = GameObject::create("man");
        man->transform().set_position({0, 0, 60});
        auto* sphere = man->add_component<engine::SphereCollider>();
        sphere->set_trigger(true);
        sphere->set_enabled(false);
        man->add_component<Generic_Dialogues>()->dialogue_destination.push_back(
            {.dialogues = {"Nice wheels."}, .Next_Destination = {}});
        man->set_active(false);
        point->Next_destiny = man;
        frames(1);

        const std::string arrival = k.arrival;
        GameObject* detector = nullptr;
        if (arrival == "car the hero drives" || arrival == "traffic car") {
            TestCar c = car({0, 0, -20});
            c.ai->check_player = arrival == "car the hero drives";
            push(c, 1, 2.0f);
            engine::destroy(c.root);
        } else if (arrival == "hero on foot") {
            point->on_trigger_enter(*player_collider);
        } else {
            detector = GameObject::create("detector");
            detector->set_tag(arrival == "detector" ? "mission_player_detector" : "Untagged");
            point->on_trigger_enter(*detector->add_component<engine::BoxCollider>());
        }

        const bool led = !k.guide.empty();
        EXPECT_EQ(man->active_self(), led);
        EXPECT_EQ(sphere->enabled(), k.sphere_woken);
        EXPECT_EQ(run.system->destiny_point_selected.get(), led ? man : nullptr);
        EXPECT_EQ(guide_panel->active_self(), led);
        if (led) {
            EXPECT_EQ(guide_panel->get_component<Mission_Guide_panel>()->guide_text, k.guide);
        }
        EXPECT_EQ(point->game_object()->active_self(), !led);
        if (detector) {
            EXPECT_EQ(detector->active_self(), arrival != "detector");
        }
        engine::destroy(point->game_object());
        engine::destroy(man);
        if (detector) engine::destroy(detector);
        frames(1);
    }
}

}  // namespace
}  // namespace missiontest
