// Per-frame costs of the object model: hook dispatch, waiting routines, template copies.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {
// Measures the frame cost of many idle components and of many sleeping routines, then the time to
// copy an object tree and to look objects up. The component types do almost nothing, so the
// engine's own bookkeeping dominates the figures. Each benchmark creates its own engine first,
// because the objects made afterwards belong to it. Those that time frames or lookups run one
// frame beforehand to keep first-frame work out of the results.
class Empty : public Behaviour {
    NIMBUS_COMPONENT(Empty, Behaviour)
public:
    void update() override {}
    void late_update() override {}
};
NIMBUS_REGISTER(Empty) {}

class Sleeper : public Behaviour {
    NIMBUS_COMPONENT(Sleeper, Behaviour)
public:
    Ref<GameObject> other;
    // Sleeps again whenever it wakes, so it never finishes. At 1/60 s a frame, one nap lasts about
    // 60000 frames, so nearly all timed frames only check a waiting routine.
    Routine nap() {
        for (;;) co_await wait_seconds(1000.0f);
    }
};
NIMBUS_REGISTER(Sleeper) { t.field("other", &Sleeper::other); }

void BM_Frame_10000EmptyBehaviours(benchmark::State& state) {
    log::set_echo(false);
    Engine eng;
    for (int i = 0; i < 10000; ++i) GameObject::create("b")->add_component<Empty>();
    eng.frame(1.0f / 60);
    for (auto _ : state) eng.frame(1.0f / 60);
    // The rate counter multiplies 20000 hook calls by the iterations and divides by the time;
    // inverting it gives time per call. A frame of 200 µs would show as 10 ns.
    state.counters["ns_per_behaviour_per_hook"] = benchmark::Counter(
        10000.0 * 2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame_10000EmptyBehaviours)->Unit(benchmark::kMicrosecond);

void BM_Frame_1000RoutinesWaitingOnGameTime(benchmark::State& state) {
    log::set_echo(false);
    Engine eng;
    for (int i = 0; i < 1000; ++i) {
        auto* s = GameObject::create("s")->add_component<Sleeper>();
        s->start_routine(s->nap());
    }
    eng.frame(1.0f / 60);
    for (auto _ : state) eng.frame(1.0f / 60);
}
BENCHMARK(BM_Frame_1000RoutinesWaitingOnGameTime)->Unit(benchmark::kMicrosecond);

void BM_Copy50ObjectTemplate(benchmark::State& state) {
    log::set_echo(false);
    Engine eng;
    GameObject* tmpl = GameObject::create_template("car");
    Transform* parent = &tmpl->transform();
    // Adds 49 parts to the root, 50 objects in all. Each part hangs under the one before it,
    // except that every fifth starts a new chain at the root: 5 is a child of the root, and 6 to 9
    // nest below it.
    for (int i = 1; i < 50; ++i) {
        GameObject* g = GameObject::create("part");
        g->transform().set_parent(i % 5 == 0 ? &tmpl->transform() : parent);
        auto* s = g->add_component<Sleeper>();
        // Every part points back at the root, so a copy also has 49 object references to deal
        // with.
        s->other = tmpl;
        parent = &g->transform();
    }
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.push_back(instantiate(*tmpl));
        // Copies are cleared away in batches of 200 with the clock stopped. This bounds the size
        // of the scene and keeps destruction, including the frame that follows it, out of the copy
        // time.
        if (made.size() == 200) {
            state.PauseTiming();
            for (GameObject* g : made) destroy(g);
            eng.frame(0);
            made.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Copy50ObjectTemplate)->Unit(benchmark::kMicrosecond);
// Lookups by tag and by name in a city-sized scene: 10000 plain objects, 20 tagged ones made
// among them and one named one near the end (the wanted level asks for its police cars and the
// main camera this way; scripted timelines find their buttons by name).
void BM_FindByTagAndNameAmong10000Objects(benchmark::State& state) {
    log::set_echo(false);
    Engine eng;
    for (int i = 0; i < 10000; ++i) {
        GameObject* g = GameObject::create(i == 9990 ? "Dialogue_next" : "block");
        if (i % 500 == 0) g->set_tag("Five_Star");
    }
    eng.frame(1.0f / 60);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameObject::find_objects_with_tag("Five_Star"));
        benchmark::DoNotOptimize(GameObject::find("Dialogue_next"));
    }
}
BENCHMARK(BM_FindByTagAndNameAmong10000Objects)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
