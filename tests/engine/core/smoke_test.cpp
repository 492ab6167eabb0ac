/*
 * Walks one component type through its whole life and compares the full trace of callbacks with
 * one expected string. Probe writes a labelled line from each callback but update, which only
 * counts; the test drives frames by hand and adds a routine, a delayed call and a copy of a
 * template along the way. The trace must outlive the engine, whose end writes the last line.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {
// Must point at a live vector while a Probe exists, as the callbacks use it unchecked.
std::vector<std::string>* g_trace = nullptr;

class Probe : public Behaviour {
    NIMBUS_COMPONENT(Probe, Behaviour)
public:
    std::string label = "p";
    Ref<GameObject> buddy;
    int updates = 0;
    void awake() override { g_trace->push_back(label + ".awake"); }
    void on_enable() override { g_trace->push_back(label + ".enable"); }
    void start() override { g_trace->push_back(label + ".start"); }
    void update() override { ++updates; }
    void on_disable() override { g_trace->push_back(label + ".disable"); }
    void on_destroy() override { g_trace->push_back(label + ".destroy"); }
    void ping() { g_trace->push_back(label + ".ping"); }
    Routine ticker() {
        for (;;) {
            g_trace->push_back(label + ".tick");
            co_await next_frame();
        }
    }
};
NIMBUS_REGISTER(Probe) {
    t.field("label", &Probe::label).field("buddy", &Probe::buddy);
    t.method("ping", &Probe::ping).routine("ticker", &Probe::ticker);
}
}  // namespace

TEST(CoreSmoke, LifecycleCopyRoutineInvoke) {
    log::set_echo(false);
    std::vector<std::string> trace;
    g_trace = &trace;
    {
        Engine eng;
        GameObject* a = GameObject::create("a");
        auto* p = a->add_component<Probe>();
        p->label = "a";  // set after awake ran
        eng.frame(1.0f / 60);
        EXPECT_EQ(p->updates, 1);
        p->start_routine("ticker");
        p->invoke("ping", 0.0f);
        eng.frame(1.0f / 60);
        GameObject* tmpl = GameObject::create_template("t");
        GameObject* child = GameObject::create("c");
        child->transform().set_parent(&tmpl->transform());
        auto* tp = tmpl->add_component<Probe>();
        tp->label = "t";
        tp->buddy = child;
        GameObject* copy = instantiate(*tmpl);
        auto* cp = copy->get_component<Probe>();
        ASSERT_NE(cp, nullptr);
        // The reference to the template's child now names the copy's own child.
        EXPECT_EQ(cp->buddy.get(), copy->transform().child(0)->game_object());
        a->set_active(false);
        eng.frame(1.0f / 60);
        destroy(copy);
        eng.frame(1.0f / 60);
        EXPECT_FALSE(Ref<Probe>(cp));
    }
    g_trace = nullptr;
    std::string all;
    for (auto& s : trace) all += s + " ";
    // The template itself leaves no lines; its copy already has the label t when it wakes. At the
    // end a logs destroy alone, having been disabled earlier.
    EXPECT_EQ(all,
              "p.awake p.enable a.start a.tick a.tick a.ping t.awake t.enable a.disable t.start "
              "t.disable t.destroy a.destroy ");
}
