/*
 * Gives animation tests a running engine and small components that turn callbacks into text a test
 * can compare. Event receivers and state hooks pass their strings to one free function, which
 * appends them to the list a global pointer names. The fixture points that global at its own list
 * before each test body and clears it afterwards, so the order of calls across objects can be
 * checked as one sequence. Root motion is kept apart, as vectors on the component that received
 * it.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace animtest {

// Records calls by name, as "object.method[:arg]".
inline std::vector<std::string>* g_calls = nullptr;
inline void note(const std::string& s) {
    // With no list installed the call is dropped, so probes also work outside a running test.
    if (g_calls) g_calls->push_back(s);
}

// Takes animation events by name.
class EventProbe : public engine::Behaviour {
    NIMBUS_COMPONENT(EventProbe, engine::Behaviour)
public:
    std::string label = "probe";
    // Counts even when no list is installed, unlike the text record.
    int steps = 0;
    void step() {
        ++steps;
        note(label + ".step");
    }
    void take_int(int v) { note(label + ".take_int:" + std::to_string(v)); }
    void take_string(std::string s) { note(label + ".take_string:" + s); }
    // std::to_string writes six decimals, so 0.25f is recorded as "0.250000"; expected strings
    // should be built the same way.
    void take_float(float v) { note(label + ".take_float:" + std::to_string(v)); }
    void disable_animator();
    void take_object(engine::GameObject* o) {
        note(label + ".take_object:" + (o ? o->name() : std::string("null")));
    }
};

// Takes the root motion: the animator must then leave the transform alone.
class MoveProbe : public engine::Behaviour {
    NIMBUS_COMPONENT(MoveProbe, engine::Behaviour)
public:
    std::vector<engine::Vec3> deltas;
    void on_animator_move(engine::Animator& a) override { deltas.push_back(a.delta_position()); }
};

// Logs "enter:State" / "exit:State" for every animator.
class LogHook : public engine::StateHook {
public:
    void on_state_enter(engine::Animator&, const engine::AnimatorStateInfo& s) override {
        note("enter:" + *s.name);
    }
    void on_state_exit(engine::Animator&, const engine::AnimatorStateInfo& s) override {
        note("exit:" + *s.name);
    }
};

inline int count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    // The comparison is evaluated first and adds 1 for an exact match, 0 otherwise.
    for (const auto& x : v) n += x == s;
    return n;
}

// A one-second looping clip with a single spine key and the given events.
inline engine::ClipPtr simple_clip(const std::string& name, float length = 1.0f, bool loop = true) {
    return engine::ClipBuilder(name, length)
        .loop(loop)
        .key(0, engine::HumanBone::Spine, engine::Vec3{0, 0, 0})
        .key(length, engine::HumanBone::Spine, engine::Vec3{10, 0, 0})
        .build();
}

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_echo(false);
        // The engine member is built before SetUp runs, so this also drops what its construction
        // logged.
        engine::log::clear();
        g_calls = &calls;
    }
    void TearDown() override { g_calls = nullptr; }
    void frames(int n, float dt = 1.0f / 60.0f) { eng.run_frames(n, dt); }

    // An object with a standard skeleton and an animator on `controller`.
    engine::Animator* character(const engine::ControllerPtr& controller,
                                const std::string& name = "hero") {
        engine::GameObject* go = engine::GameObject::create(name);
        engine::HumanoidSkeleton::build(*go);
        return go->add_component<engine::Animator>(controller);
    }

    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> calls;
    engine::Engine eng;
};

}  // namespace animtest
