/*
 * Gives the core tests an engine of their own and a probe component whose hooks write text lines
 * into a trace, which a test compares with one expected string. The hooks reach the trace through
 * a global pointer that the fixture sets before the test body and clears after it. The update
 * hooks only raise counters, so they never show up in the trace.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace coretest {

// Records hook calls as "label.hook" lines.
struct Trace {
    std::vector<std::string> lines;
    std::string joined() const {
        std::string s;
        for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
    void clear() { lines.clear(); }
};
inline Trace* g_trace = nullptr;
inline void note(const std::string& s) {
    if (g_trace) g_trace->lines.push_back(s);
}

class Probe : public engine::Behaviour {
    NIMBUS_COMPONENT(Probe, engine::Behaviour)
public:
    std::string label = "p";
    bool deactivate_in_start = false;
    engine::Ref<engine::GameObject> link;
    std::vector<engine::Ref<engine::GameObject>> links;
    engine::Ref<Probe> peer;
    int updates = 0, late_updates = 0, fixed_updates = 0, pings = 0;
    float last_fixed_dt = 0;

    void awake() override { note(label + ".awake"); }
    void on_enable() override { note(label + ".enable"); }
    void start() override {
        note(label + ".start");
        if (deactivate_in_start) game_object()->set_active(false);
    }
    void fixed_update() override {
        ++fixed_updates;
        last_fixed_dt = engine::time::delta_time();
    }
    void update() override { ++updates; }
    void late_update() override { ++late_updates; }
    void on_disable() override { note(label + ".disable"); }
    void on_destroy() override { note(label + ".destroy"); }
    void ping() {
        ++pings;
        note(label + ".ping");
    }
    void say(std::string s) { note(label + ".say:" + s); }
    engine::Routine ticker();
    engine::Routine waiter(float seconds);
};

// Each test gets its own engine and trace; the log is kept quiet.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_echo(false);
        engine::log::clear();
        g_trace = &trace;
    }
    // This runs before the members are destroyed, so hooks that fire while eng goes away are not
    // recorded.
    void TearDown() override { g_trace = nullptr; }
    void frames(int n) { eng.run_frames(n, 1.0f / 60.0f); }
    Probe* probe(const std::string& label, engine::GameObject* on = nullptr) {
        if (!on) on = engine::GameObject::create(label);
        auto* p = on->add_component<Probe>();
        // The label is set after the component is added, so a hook that ran inside add_component
        // would be logged under the default "p".
        p->label = label;
        return p;
    }
    Trace trace;
    engine::Engine eng;
};

}  // namespace coretest
