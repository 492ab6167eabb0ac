/*
 * Runs real engine frames so that a test can build a scene, step it and read back what its objects
 * heard. Each test has its own engine in the fixture, while the layer collision table is reached
 * through free functions and is reset before and after the test. Colliders made by the helpers
 * stay static until body() adds a rigid body to their object or to one above it.
 */
#pragma once
// Small scenes for the physics tests: an engine, a ground box, helpers to make bodies, and a
// recorder component that logs every trigger and contact callback it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using namespace engine;

struct Heard {
    std::string what;   // "enter", "exit", "collision"
    std::string other;  // the other collider's object name
    // Filled for "collision" entries only; trigger entries leave it default-made.
    Collision collision;
};

class Recorder : public Behaviour {
    NIMBUS_COMPONENT(Recorder, Behaviour)
public:
    std::vector<Heard> heard;
    // Optional reaction run on enter (destroy, deactivate...).
    std::function<void(Collider&)> on_enter;
    void on_trigger_enter(Collider& other) override {
        // Logged before the reaction runs, so the entry and its own copy of the name remain even
        // if on_enter destroys the other object.
        heard.push_back({"enter", other.game_object()->name(), {}});
        if (on_enter) on_enter(other);
    }
    void on_trigger_exit(Collider& other) override {
        heard.push_back({"exit", other.game_object()->name(), {}});
    }
    void on_collision_enter(const Collision& c) override {
        heard.push_back({"collision", c.collider->game_object()->name(), c});
    }
    // An empty other matches every name: count("exit") counts exits whoever left.
    int count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (const Heard& h : heard)
            if (h.what == what && (other.empty() || h.other == other)) ++n;
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::set_echo(false);
        log::clear();
        physics::reset_layer_collisions();
    }
    void TearDown() override { physics::reset_layer_collisions(); }

    // Fifty frames make one second, so step(40) runs 0.8 s.
    void step(int frames = 1) { eng.run_frames(frames, 1.0f / 50.0f); }

    GameObject* box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject* g = GameObject::create(name);
        g->transform().set_position(pos);
        auto* c = g->add_component<BoxCollider>();
        c->set_size(size);
        c->set_trigger(trigger);
        return g;
    }
    GameObject* sphere(const std::string& name, Vec3 pos, float r, bool trigger = false) {
        GameObject* g = GameObject::create(name);
        g->transform().set_position(pos);
        auto* c = g->add_component<SphereCollider>();
        c->set_radius(r);
        c->set_trigger(trigger);
        return g;
    }
    Rigidbody* body(GameObject* g, bool kinematic = false, bool gravity = true) {
        auto* rb = g->add_component<Rigidbody>();
        rb->set_kinematic(kinematic);
        rb->set_use_gravity(gravity);
        return rb;
    }
    // Centre at -0.5 and height 1 put the top face at y = 0, where a unit crate rests with its
    // centre at 0.5.
    GameObject* ground() { return box("ground", {0, -0.5f, 0}, {100, 1, 100}); }

    Engine eng;
};

}  // namespace physics_test
