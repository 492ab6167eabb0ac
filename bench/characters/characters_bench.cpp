// People in the city: the scene "first" headless with 40 active characters walking its
// pedestrian loops near the start (brain, locomotion with root motion, animation, navigation),
// against the same scene with the street left empty.
// Goals on this machine: the 40 cost at most 1.5 ms per frame together (the difference of the
// two frames), and a character's frame step allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/bench_data_folder.h"
#include "content/traffic.h"
#include "content/characters.h"
#include "content/register.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/navigation/navigation.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"

using bench_support::allocations;
using bench_support::counting;

namespace {

constexpr int kPeople = 40;
constexpr int kWarmupFrames = 180;
constexpr int kTimedFrames = 600;
constexpr double kGoalMs = 1.5;

void set_street(int people) {
    content::StreetSettings& s = content::street_settings();
    // 40 people: mostly civilians, with officers, gangsters, thugs and soldiers among them.
    s.civilians = people * 6 / 10;
    s.police = s.gangsters = s.thugs = s.soldiers = people / 10;
    s.drivers = 0;
    s.radius = 80;
}

struct Run {
    double frame_ms = 0;
    int active = 0;
    double allocs_per_step = 0;
};

// Mean wall time of a frame of the scene with `people` on its street.
Run run_scene(int people) {
    set_street(people);
    reset_character_shared_state();
    engine::Engine eng;
    engine::log::set_echo(false);
    engine::storage::set_data_folder(bench_support::data_folder("people"));
    engine::random::seed(7);
    eng.system<engine::Input>();
    engine::render::install(eng, nullptr);
    engine::audio::install(eng, true);
    // The street alone: the traffic's pools would add their own people and cars.
    content::population_settings() = {.cars_pool = 0, .pedestrians_pool = 0, .officers_pool = 0,
                                      .parked_cars = 0};
    content::register_scenes();
    engine::scenes::load_now("first");
    // The best preset's rest radius keeps the whole street in play.
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->apply_population_preset(0);
    eng.run_frames(kWarmupFrames, 1.0f / 60.0f);

    Run r;
    std::vector<EnemySubscribe*> brains;
    eng.active_scene().for_each_object([&](engine::GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        if (auto* b = go.get_component<EnemySubscribe>()) brains.push_back(b);
    });
    r.active = static_cast<int>(brains.size());

    const auto t0 = std::chrono::steady_clock::now();
    eng.run_frames(kTimedFrames, 1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    r.frame_ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / kTimedFrames;

    // One more frame step of each brain with the allocation counter on.
    if (!brains.empty()) {
        allocations = 0;
        counting = true;
        for (EnemySubscribe* b : brains)
            if (b->is_active_and_enabled()) b->late_update();
        counting = false;
        r.allocs_per_step = static_cast<double>(allocations.load()) / static_cast<double>(brains.size());
    }
    engine::storage::set_data_folder("");
    return r;
}

void BM_FortyPeopleInTheCity(benchmark::State& state) {
    Run empty, full;
    for (auto _ : state) {
        empty = run_scene(0);
        full = run_scene(kPeople);
    }
    const double cost = full.frame_ms - empty.frame_ms;
    state.counters["frame_ms_empty_street"] = empty.frame_ms;
    state.counters["frame_ms_40_people"] = full.frame_ms;
    state.counters["people_cost_ms"] = cost;
    state.counters["active_people"] = full.active;
    state.counters["allocs_per_step"] = full.allocs_per_step;
    state.SetLabel(std::string(cost <= kGoalMs ? "cost goal met" : "cost goal NOT met") +
                   (full.allocs_per_step == 0 ? ", no allocations" : ", ALLOCATES"));
    if (full.active < kPeople) state.SkipWithError("fewer than 40 people active");
}
BENCHMARK(BM_FortyPeopleInTheCity)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
