#pragma once
// The hero and one city car on a walkable plane, for the car sequence: the hero's hand-built
// scene (with a navigation agent and obstacle, and the door bools on his animator), and a car
// laid out as the scene lays it out (seat, door, door area with the seat trigger as child 0
// and the door point as child 1) whose driver is copied from a small character template.
// The car stands at the origin facing +Z with its door on the left (-X); the hero starts 3 m
// behind the door point.
#include <functional>
#include <string>

#include "engine/animation/humanoid.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/navigation.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/player/hero_fixture.h"

namespace carseq {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

inline GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* g = GameObject::create(name);
    g->transform().set_parent(&parent->transform(), false);
    g->transform().set_local_position(local);
    return g;
}

class HeroCarTest : public herotest::HeroTest {
  protected:
    static constexpr Vec3 kDoorPoint{-2.1f, 0, 0};

    // The scene started and settled; `driver_tag` empty gives a car without a driver.
    void build(const std::string& driver_tag = tags::Enemy_Civilian, bool mission_car = false) {
        engine::random::seed(5);
        main_car_ai_script::radius_to_destroy_vehicle = 500;
        make_engine();
        auto* nav = GameObject::create("NavPlane")->add_component<engine::NavMeshSource>();
        nav->set_mesh({{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}}, {0, 3, 2, 0, 2, 1});
        nav->area = engine::NavArea::Road;
        s_ = herotest::build_hero_scene([](Player_Tps_Controller& c) {
            GameObject* h = c.game_object();
            h->add_component<engine::NavMeshAgent>()->set_enabled(false);
            h->add_component<engine::NavMeshObstacle>();
            c.health.player_health = 500;  // outlives one explosion
            c.car.car_drive_btn = GameObject::create("car_drive_btn");
            c.car.car_exit_btn = GameObject::create("car_exit_btn");
            c.car.drive_car_ui = GameObject::create("drive_car_ui");
            c.car.player_control_ui = GameObject::create("player_control_ui");
            c.car.drive_car_ui->set_active(false);
        });
        s_.hero->transform().set_position({-2.1f, 0, -3});
        c_ = s_.controller;
        if (!driver_tag.empty()) driver_template_ = make_driver_template(driver_tag);
        make_car(mission_car);
        frames(1);  // start-ups: a traffic car rests itself here
        if (!car_->game_object()->active_self()) car_->game_object()->set_active(true);
        settle();
    }

    GameObject* make_driver_template(const std::string& tag) {
        GameObject* d = GameObject::create("driver");
        d->set_tag(tag);
        d->set_layer(layer_slots::Enemy);
        d->add_component<engine::Rigidbody>()->set_mass(70);
        auto* cap = d->add_component<engine::CapsuleCollider>();
        cap->set_radius(0.3f);
        cap->set_height(1.8f);
        cap->set_center({0, 0.9f, 0});
        engine::HumanoidSkeleton::build(*d);
        d->add_component<engine::Animator>(herotest::hero_controller());
        d->add_component<engine::NavMeshAgent>()->radius = 0.3f;
        d->add_component<RagdollHelper>();
        d->add_component<Generic_Health_System>()->health = 100;
        auto* brain = d->add_component<EnemySubscribe>();
        brain->types_of_ai = AI_Types::Civilian_AI;
        brain->GroundLayer = engine::navigation::area_mask({engine::NavArea::Road});
        d->set_active(false);
        return d;
    }

    void make_car(bool mission_car) {
        GameObject* root = GameObject::create("car");
        root->set_tag(tags::AI_Cars);
        root->add_component<engine::Rigidbody>()->set_mass(60);
        car_ = root->add_component<main_car_ai_script>();
        car_->mission_car = mission_car;
        GameObject* body = child(root, "Body");
        GameObject* shell = child(body, "body_collider", {0, 0.75f, 0});
        shell->set_tag(tags::AI_Cars);
        shell->add_component<engine::BoxCollider>()->set_size({1.8f, 1.0f, 4.4f});
        car_->Body = body;
        car_->main_body_collider = shell;
        car_->car_sit_transform = child(root, "seat", {-0.4f, 0.6f, 0});
        car_->car_door = child(root, "door_pivot", {-0.9f, 0.7f, 0.7f});
        GameObject* area = child(root, "car_Trigger", {0, 0.75f, 0});
        auto* sphere = area->add_component<engine::SphereCollider>();
        sphere->set_radius(2.7f);
        sphere->set_trigger(true);
        car_->car_Trigger = area;
        seat_trigger_ = child(area, "sit_trigger", {-1.4f, 0, 0});
        seat_trigger_->set_tag(tags::car_sit_trigger);
        door_point_ = child(area, "door_point", kDoorPoint - Vec3{0, 0.75f, 0});
        root->add_component<engine::NavMeshObstacle>()->set_enabled(false);
        if (driver_template_) car_->Drivers.emplace_back(driver_template_);
    }

    // Runs frames until `done` holds, at most `seconds`; true when it held.
    bool run_until(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    // ---- the sequence, step by step (the door clips' events are called as the clips would)
    void press_drive() {
        c_->car.object_that_hit = seat_trigger_;
        c_->drive_car();
    }
    bool walk_to_door() {
        press_drive();
        return run_until(6, [&] { return static_cast<bool>(Player_Tps_Controller::not_allowed_to_walk); });
    }
    bool sit_down() {
        c_->door_open_event();
        return run_until(3, [&] { return !c_->car.car_door_open_smoothness; });
    }
    bool close_door() {
        c_->door_roll_event();
        return run_until(3, [&] { return car_->check_player; });
    }
    bool enter() { return walk_to_door() && sit_down() && close_door(); }
    bool step_out() {
        c_->Exit_car();
        c_->out_of_car();
        return run_until(3, [&] { return !c_->car.get_out_of_car; });
    }
    bool close_after() {
        c_->out_car_door_close();
        return run_until(3, [&] { return !c_->car.Drive; });
    }

    GameObject* driver() const { return car_->Driver.get(); }
    bool door_closed() const {
        return engine::approx_equal(car_->car_door->transform().local_rotation(), Quat::identity());
    }

    Player_Tps_Controller* c_ = nullptr;
    main_car_ai_script* car_ = nullptr;
    GameObject* driver_template_ = nullptr;
    GameObject* seat_trigger_ = nullptr;
    GameObject* door_point_ = nullptr;
};

}  // namespace carseq
