// The car concern alone: a visit starts on foot whatever the last one left, and the seat
// trigger offers and withdraws the drive button.
#include "game/player/hero_car.h"
#include "concern_fixture.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/player/player_shared.h"

using namespace herotest;
using engine::GameObject;

using CarConcernTest = ConcernTest;

// The flags are set to true first, so the false values checked below can only have come from
// start_visit.
TEST_F(CarConcernTest, AVisitStartsOnFootWhateverTheLastOneLeft) {
    Hero_Car car;
    auto* agent = hero_->add_component<engine::NavMeshAgent>();
    car.Drive = car.go_towards_car_door = car.car_door_close_smoothness = car.get_out_of_car = true;
    player_shared.not_allowed_to_walk = true;
    player_shared.switch_camera_towards_car = true;
    car.start_visit(*hero_);
    EXPECT_FALSE(car.Drive || car.go_towards_car_door || car.car_door_close_smoothness ||
                 car.get_out_of_car);
    EXPECT_FALSE(player_shared.not_allowed_to_walk);
    EXPECT_FALSE(player_shared.switch_camera_towards_car);
    // Nothing in the test assigns car.agent: start_visit has to find the agent that was added to
    // the hero beforehand.
    EXPECT_EQ(car.agent.get(), agent);
}

TEST_F(CarConcernTest, TheSeatTriggerOffersTheDriveButtonOnlyOnFoot) {
    Hero_Car car;
    car.car_drive_btn = GameObject::create("car_drive_btn");
    car.car_drive_btn->set_active(false);
    GameObject* vehicle = GameObject::create("car");
    GameObject* seat_go = GameObject::create("seat");
    // The seat is a child of the vehicle, and object_that_hit must end up as the seat that was
    // entered, not as its parent.
    seat_go->transform().set_parent(&vehicle->transform());
    seat_go->set_tag(tags::car_sit_trigger);
    auto* seat = seat_go->add_component<engine::BoxCollider>();
    // This collider carries a car's tag but not the seat trigger's, so entering it must offer
    // nothing.
    auto* body = GameObject::create("body")->add_component<engine::BoxCollider>();
    body->game_object()->set_tag(tags::AI_Cars);

    EXPECT_FALSE(car.seat_entered(*body));
    EXPECT_TRUE(car.seat_entered(*seat));
    EXPECT_TRUE(car.car_drive_btn->active_self());
    EXPECT_EQ(car.object_that_hit.get(), seat_go);
    car.seat_left(*seat);
    EXPECT_FALSE(car.car_drive_btn->active_self());

    // seat_left has just hidden the button, so finding it still hidden after another entry shows
    // that Drive alone keeps seat_entered from offering it.
    car.Drive = true;
    EXPECT_FALSE(car.seat_entered(*seat)) << "already in the car sequence";
    EXPECT_FALSE(car.car_drive_btn->active_self());
}
