// The living streets: the scene "first" headless with 20 traffic cars driving their loops
// (wheels, sensors, forces) and 30 pedestrians walking around the hero, against the same scene
// with the pools empty; and the start-up that copies every pool.
// Goals on this machine: the traffic frame costs at most 1.5 ms (the difference of the two
// frames), copying the pools at start-up takes under 300 ms, and a car's frame step allocates
// nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/bench_data_folder.h"
#include "content/characters.h"
#include "content/register.h"
#include "content/traffic.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"
#include "game/traffic/wheel_script.h"

using bench_support::allocations;
using bench_support::counting;

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kCars = 20;
constexpr int kPedestrians = 30;
constexpr int kWarmupFrames = 120;
constexpr int kTimedFrames = 600;
constexpr double kFrameGoalMs = 1.5;
constexpr double kStartUpGoalMs = 300;

struct Run {
    double first_frame_ms = 0, frame_ms = 0, allocs_per_step = 0;
    int cars = 0, pedestrians = 0;
};

// Nodes of the paths whose object name starts with `prefix`, within `radius` of `centre`,
// spread over the loops.
std::vector<GameObject*> nodes_near(engine::Scene& scene, const std::string& prefix, Vec3 centre, float radius) {
    std::vector<GameObject*> out;
    scene.for_each_object([&](GameObject& go) {
        if (go.is_template() || go.name().rfind(prefix, 0) != 0 || !go.get_component<Path_maker>()) return;
        for (int i = 0; i < go.transform().child_count(); i += 3) {
            GameObject* n = go.transform().child(i)->game_object();
            if ((n->transform().position() - centre).magnitude() < radius) out.push_back(n);
        }
    });
    return out;
}

// Puts up to `count` resting members of `pool` on nodes, the way the requests place them.
int place(std::vector<engine::Ref<GameObject>>& pool, const std::vector<GameObject*>& nodes, int count) {
    static std::size_t next = 0;
    int placed = 0;
    for (std::size_t i = 0; i < pool.size() && placed < count && !nodes.empty(); ++i) {
        GameObject* m = pool[i].get();
        if (!m || m->active_self()) continue;
        GameObject* node = nodes[(next += 7) % nodes.size()];
        m->transform().set_position(node->transform().position());
        hand_path_node(*m, node->transform().parent()->game_object(), node->transform().sibling_index());
        m->set_active(true);
        ++placed;
    }
    return placed;
}

Run run_scene(bool populated) {
    content::street_settings() = content::StreetSettings{.civilians = 0, .police = 0, .gangsters = 0, .thugs = 0,
                                                          .soldiers = 0, .drivers = 0};
    content::PopulationSettings& pools = content::population_settings();
    pools = populated ? content::PopulationSettings{.cars_pool = kCars, .pedestrians_pool = kPedestrians}
                      : content::PopulationSettings{.cars_pool = 0, .pedestrians_pool = 0, .officers_pool = 0};
    pools.parked_cars = 0;
    reset_character_shared_state();
    reset_traffic_shared();
    engine::Engine eng;
    engine::log::set_echo(false);
    engine::storage::set_data_folder(bench_support::data_folder("traffic"));
    engine::random::seed(7);
    eng.system<engine::Input>();
    engine::render::install(eng, nullptr);
    engine::audio::install(eng, true);
    content::register_scenes();
    engine::scenes::load_now("first");
    Run r;
    const auto s0 = std::chrono::steady_clock::now();
    eng.run_frames(1, 1.0f / 60.0f);  // every start-up, the pools' copies among them
    r.first_frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();

    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    if (!m) return r;
    // A fixed population for the measure: the routines stop, nothing rests.
    m->stop_all_routines();
    main_car_ai_script::radius_to_destroy_vehicle = 100000;
    EnemySubscribe::radius_to_destroy_human = 100000;
    const Vec3 hero = GameObject::find_with_tag("Player")->transform().position();
    const std::vector<GameObject*> lanes = nodes_near(eng.active_scene(), "lane_loop", hero, 150);
    r.cars = place(m->all_cars_spawned, lanes, kCars);
    std::vector<GameObject*> walk = nodes_near(eng.active_scene(), "walk", hero, 90);
    for (GameObject* n : nodes_near(eng.active_scene(), "sidewalk", hero, 90)) walk.push_back(n);
    r.pedestrians = place(m->all_ai_characters_spawned, walk, kPedestrians);
    eng.run_frames(kWarmupFrames, 1.0f / 60.0f);

    // Crashes wreck a car now and then; like the pool, the measure puts rested cars back.
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kTimedFrames; f += 30) {
        eng.run_frames(30, 1.0f / 60.0f);
        place(m->all_cars_spawned, lanes, kCars);
    }
    r.frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kTimedFrames;

    // One more frame step of every car and wheel with the allocation counter on.
    std::vector<main_car_ai_script*> cars;
    std::vector<wheel_script*> wheels;
    for (auto& c : m->all_cars_spawned)
        if (GameObject* g = c.get(); g && g->active_in_hierarchy()) {
            cars.push_back(g->get_component<main_car_ai_script>());
            for (wheel_script* w : g->get_components_in_children<wheel_script>()) wheels.push_back(w);
        }
    if (!cars.empty()) {
        allocations = 0;
        counting = true;
        for (main_car_ai_script* c : cars) c->late_update();
        for (wheel_script* w : wheels) {
            w->update();
            w->late_update();
        }
        counting = false;
        r.allocs_per_step = static_cast<double>(allocations.load()) / static_cast<double>(cars.size());
    }
    r.cars = static_cast<int>(cars.size());
    engine::storage::set_data_folder("");
    return r;
}

void BM_TrafficInTheCity(benchmark::State& state) {
    Run empty, full;
    run_scene(false);  // bakes the navigation mesh into the cache, so both first frames load it
    for (auto _ : state) {
        empty = run_scene(false);
        full = run_scene(true);
    }
    const double cost = full.frame_ms - empty.frame_ms;
    const double start_up = full.first_frame_ms - empty.first_frame_ms;
    state.counters["frame_ms_empty_pools"] = empty.frame_ms;
    state.counters["frame_ms_traffic"] = full.frame_ms;
    state.counters["traffic_cost_ms"] = cost;
    state.counters["pool_start_up_ms"] = start_up;
    state.counters["active_cars"] = full.cars;
    state.counters["active_pedestrians"] = full.pedestrians;
    state.counters["allocs_per_car_step"] = full.allocs_per_step;
    state.SetLabel(std::string(cost <= kFrameGoalMs ? "frame goal met" : "frame goal NOT met") +
                   (start_up < kStartUpGoalMs ? ", start-up goal met" : ", start-up goal NOT met") +
                   (full.allocs_per_step == 0 ? ", no allocations" : ", ALLOCATES"));
    if (full.cars < kCars) state.SkipWithError(("only " + std::to_string(full.cars) + " cars stayed on the streets").c_str());
}
BENCHMARK(BM_TrafficInTheCity)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
