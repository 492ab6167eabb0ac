/*
 * Builds the scene that the traffic tests run in and steps it by hand at a fixed 60 frames a
 * second. The Street constructor resets the shared state, then lays out ground and camera;
 * make_car assembles a complete car and runs its start-up frame, make_path lays out nodes, and
 * place joins the two by activating the car on a node. Tests then call frames or seconds and read
 * the components directly. The destroy radius, the layer collision table and the other shared
 * state outlive a single test, so they are set or reset around each one.
 */
#pragma once
// A small street for the traffic tests: flat ground, a camera, and cars built by hand the way
// the scene lays them out (root with the rigid body and the car component, a body collider
// two levels below, four ray wheels, a front sensor, a seat, a door and a door area).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/frontend/pause_functionality.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/front_sensor_trigger.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"
#include "game/traffic/wheel_script.h"
#include "support/shared_state.h"
#include "support/temp_data_folder.h"

namespace traffic_testing {

using engine::GameObject;
using engine::Vec3;

// Cars and the three kinds of path node have separate layers so that masks can pick out one kind.
// The constructor switches off collisions for the node layers only.
inline constexpr int kCarLayer = 20;
inline constexpr int kForwardLayer = 21;
inline constexpr int kBackwardLayer = 22;
inline constexpr int kHumanLayer = 23;

inline GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* g = GameObject::create(name);
    g->transform().set_parent(&parent->transform(), false);
    g->transform().set_local_position(local);
    return g;
}

// Plain pointers into the scene, not owners: copying a Car refers to the same objects, and after
// destroying root none of the pointers may be used.
struct Car {
    GameObject* root = nullptr;
    main_car_ai_script* ai = nullptr;
    engine::Rigidbody* rb = nullptr;
    std::vector<wheel_script*> wheels;
    GameObject* sensor = nullptr;
};

class Street : public ::testing::Test {
protected:
    // The hero's and the people's start-ups read the settings store: a folder of their own,
    // removed with the fixture.
    testsupport::TempDataFolder data_{"traffic"};
    // Declared after data_, so it is destroyed first and the settings folder still exists while
    // the engine shuts down.
    engine::Engine eng;
    GameObject* camera = nullptr;

    Street() {
        engine::log::set_echo(false);
        engine::log::clear();
        // A fixed seed makes random draws repeat from run to run.
        engine::random::seed(11);
        testsupport::reset_shared_state();
        main_car_ai_script::radius_to_destroy_vehicle = 500;
        // Nodes carry trigger spheres right on the cars' route. With each node layer cut off from
        // all 32 layers, cars and their sensors pass through without trigger events.
        for (int path : {kForwardLayer, kBackwardLayer, kHumanLayer})
            for (int other = 0; other < 32; ++other) engine::physics::set_layer_collision(path, other, false);
        GameObject* ground = GameObject::create("ground");
        // The box is 1 high and centred at -0.5, which puts its top, the road surface, at height
        // 0.
        ground->transform().set_position({0, -0.5f, 0});
        ground->add_component<engine::BoxCollider>()->set_size({600, 1, 600});
        camera = GameObject::create("camera");
        camera->set_tag("MainCamera");
        camera->add_component<engine::Camera>();
        camera->transform().set_position({0, 30, -60});
    }
    ~Street() override {
        engine::physics::reset_layer_collisions();
        testsupport::reset_shared_state();
    }

    void frames(int n) { eng.run_frames(n, 1.0f / 60.0f); }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just below a whole number
    // does not lose one.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // A car at `at` facing `yaw`, made and started (it rests at once unless it is a parked
    // or police car; `activate` puts it on the street again).
    Car make_car(Vec3 at, float yaw = 0, bool activate = true, const std::string& tag = "AI_Cars") {
        Car c;
        c.root = GameObject::create("car");
        c.root->set_tag(tag);
        c.root->set_layer(kCarLayer);
        c.root->transform().set_position(at);
        c.root->transform().set_euler_angles({0, yaw, 0});
        c.rb = c.root->add_component<engine::Rigidbody>();
        c.rb->set_mass(60);
        c.rb->set_angular_drag(0.5f);
        c.ai = c.root->add_component<main_car_ai_script>();
        // Set before the start-up frame below, because a police car must not rest itself as a
        // traffic car does.
        c.ai->police_car = tag == "Five_Star";
        GameObject* body = child(c.root, "Body");
        GameObject* shell = child(body, "body_collider", {0, 0.75f, 0});
        shell->set_tag(tag);
        shell->set_layer(kCarLayer);
        shell->add_component<engine::BoxCollider>()->set_size({1.8f, 1.0f, 4.4f});
        c.ai->Body = body;
        c.ai->main_body_collider = shell;
        GameObject* wheel_colliders = child(c.root, "Wheel_Colliders");
        GameObject* wheel_meshes = child(c.root, "Wheel_Meshes");
        c.ai->Wheel_Colliders = wheel_colliders;
        c.ai->Wheel_Meshes = wheel_meshes;
        // Wheel centres sit at 0.34, equal to the radius, so the wheels just touch the road at
        // height 0.
        for (Vec3 w : {Vec3{-0.8f, 0.34f, 1.35f}, Vec3{0.8f, 0.34f, 1.35f}, Vec3{-0.8f, 0.34f, -1.35f},
                       Vec3{0.8f, 0.34f, -1.35f}}) {
            GameObject* wc = child(wheel_colliders, "wheel", w);
            wc->set_tag(tag);
            wc->set_layer(kCarLayer);
            wc->add_component<engine::SphereCollider>()->set_radius(0.34f);
            auto* ws = wc->add_component<wheel_script>();
            ws->body_and_wheel_meshes = c.root;
            GameObject* holder = wheel_meshes;
            // Front wheels get a pivot at the wheel position with the mesh at its origin, so
            // turning the pivot steers the mesh on the spot. Rear wheels have no turnObj, and
            // their mesh carries the offset itself.
            if (w.z > 0) {
                holder = child(wheel_meshes, "pivot", w);
                ws->turnObj = holder;
            }
            ws->wheelObj = child(holder, "mesh", w.z > 0 ? Vec3{} : w);
            c.wheels.push_back(ws);
        }
        // Centred 7 ahead and 9 long, the sensor covers 2.5 to 11.5, starting just beyond the
        // car's own body, which ends at 2.2.
        c.sensor = child(c.root, "front_sensor", {0, 0.75f, 7.0f});
        c.sensor->set_layer(kCarLayer);
        auto* sb = c.sensor->add_component<engine::BoxCollider>();
        sb->set_size({1.4f, 1.0f, 9.0f});
        sb->set_trigger(true);
        c.sensor->add_component<front_sensor_trigger>();
        c.ai->Sensor_collider = c.sensor;
        c.ai->car_sit_transform = child(c.root, "seat", {-0.4f, 0.6f, 0});
        c.ai->car_door = child(c.root, "door_pivot", {-0.9f, 0.7f, 0.7f});
        GameObject* area = child(c.root, "car_Trigger", {0, 0.75f, 0});
        area->set_layer(kCarLayer);
        auto* sphere = area->add_component<engine::SphereCollider>();
        sphere->set_radius(2.7f);
        sphere->set_trigger(true);
        c.ai->car_Trigger = area;
        child(area, "sit_trigger", {-1.4f, 0, 0})->set_tag("car_sit_trigger");
        // The height of -0.75 cancels the parent's 0.75, so this point lies at road level beside
        // the door.
        child(area, "door_point", {-2.1f, -0.75f, 0});
        c.ai->center_of_mass = child(c.root, "center_of_mass", {0, 0.3f, 0});
        GameObject* smoke = child(c.root, "smoke");
        smoke->set_active(false);
        c.ai->car_health_down_smoke = smoke;
        GameObject* wreck = child(c.root, "Exploded_objects_parent");
        for (int i = 0; i < 3; ++i) {
            GameObject* part = child(wreck, "part", {0, 0.6f + 0.3f * static_cast<float>(i), -1.0f + static_cast<float>(i)});
            part->add_component<engine::BoxCollider>()->set_size({1.6f, 0.2f, 0.9f});
            auto* prb = part->add_component<engine::Rigidbody>();
            prb->set_mass(150);
            prb->set_kinematic(true);
            c.ai->all_exploding_objects.emplace_back(part);
        }
        wreck->set_active(false);
        c.ai->Exploded_objects_parent = wreck;
        // Everything above has to be in place before this frame, since the components start up in
        // it.
        frames(1);  // start-up (a traffic car rests itself here)
        if (activate && !c.root->active_self()) c.root->set_active(true);
        return c;
    }

    // A closed loop of car nodes through `points`, on the forward layer unless told otherwise.
    GameObject* make_path(const std::vector<Vec3>& points, int layer = kForwardLayer, const std::string& name = "path") {
        GameObject* p = GameObject::create(name);
        p->add_component<Path_maker>();
        // Creation order is the driving order: a node's child index is the number that currentnode
        // refers to.
        for (std::size_t i = 0; i < points.size(); ++i) {
            GameObject* n = child(p, "node_" + std::to_string(i));
            n->transform().set_position(points[i]);
            n->set_layer(layer);
            auto* s = n->add_component<engine::SphereCollider>();
            s->set_radius(0.5f);
            s->set_trigger(true);
        }
        return p;
    }

    // Hands a resting car a path and node and activates it, as the pools do.
    void place(Car& c, GameObject* path, int node) {
        // Switching off first makes the activation below a real change even for a car already on
        // the street. Position, path and node are written in between, because the car reads them
        // when it becomes active.
        c.root->set_active(false);
        c.root->transform().set_position(path->transform().child(node)->position());
        c.ai->path_ref = path;
        c.ai->currentnode = node;
        c.root->set_active(true);
    }
};

}  // namespace traffic_testing
