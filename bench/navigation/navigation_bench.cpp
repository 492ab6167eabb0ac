// Navigation on a city-sized street grid: 600 m x 600 m, 12 x 12 = 144 blocks of 40 m
// (a 3 m sidewalk ring around a building) separated by 10 m roads.
// Goals on this machine: bake under 1.5 s, cache load under 50 ms, one frame of 100 walking
// agents under 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/nav_mesh_world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a synthetic city and times the main navigation costs on it: baking the mesh, loading it
// from the cache, finding paths and moving agents. build_city() fills the current engine's scene
// and world() fetches that scene's navigation system, so both need a live Engine. Crowd combines
// these steps and adds walkers with distant goals, which the path and frame benchmarks share.
// Fixed random seeds keep the city and the walkers the same from run to run.
constexpr float kCity = 600;
constexpr int kBlocks = 12;
constexpr float kPitch = kCity / kBlocks;  // 50 m: 40 m block + 10 m road

// Lays one road sheet under the whole city, then adds a sidewalk slab and a building to each
// block. It must produce the same geometry each time, because the cache benchmark builds the city
// again and expects its bake to be found.
void build_city() {
    auto* road = GameObject::create("roads");
    auto* r = road->add_component<NavMeshSource>();
    const float h = kCity * 0.5f;
    // Two triangles cover the square. Their corners are ordered so that the cross product of their
    // edges points up (+y).
    r->set_mesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 3, 2, 0, 2, 1});
    r->area = NavArea::Road;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> storeys(8, 40);
    for (int bz = 0; bz < kBlocks; ++bz)
        for (int bx = 0; bx < kBlocks; ++bx) {
            // Centre of the block: with h = 300 and a pitch of 50, the centres run from -275 to
            // 275.
            const Vec3 c{-h + kPitch * (bx + 0.5f), 0, -h + kPitch * (bz + 0.5f)};
            auto* walk = GameObject::create("sidewalk");
            // The slab is 0.15 high, so raising it by half of that puts its underside on the road
            // and its top at 0.15.
            walk->transform().set_position(c + Vec3{0, 0.075f, 0});
            auto* s = walk->add_component<NavMeshSource>();
            s->set_box({}, {40, 0.15f, 40});
            s->area = NavArea::Sidewalk;
            const float height = storeys(rng);
            auto* house = GameObject::create("building");
            house->transform().set_position(c + Vec3{0, height * 0.5f, 0});
            auto* b = house->add_component<NavMeshSource>();
            b->set_box({}, {34, height, 34});
            // The building takes part in the bake as an obstacle, not as ground: its roof and its
            // footprint are not meant for walking.
            b->walkable = false;
        }
}

// Looks the system up afresh on each call, because the benchmarks create a new Engine again and
// again and a stored reference would outlive its scene.
NavMeshWorld& world() { return Engine::current().active_scene().system<NavMeshWorld>(); }

struct QuietLog {
    QuietLog() { log::set_echo(false); }
};
// Constructed before main() runs, so logging is quiet for all the benchmarks here.
QuietLog quiet;

// Argument: bake threads (0 = every hardware thread; 1 = what a busy phone core does alone).
void BM_BakeStreetGrid(benchmark::State& state) {
    navigation::set_cache_folder("");
    int polys = 0, tiles = 0;
    for (auto _ : state) {
        // Creating the engine and the city happens with the clock stopped. The settings go in
        // before the bake, which uses the thread count from the benchmark argument.
        state.PauseTiming();
        Engine eng;
        build_city();
        NavMeshSettings settings;
        settings.bake_threads = static_cast<int>(state.range(0));
        world().set_settings(settings);
        state.ResumeTiming();
        if (!world().bake()) state.SkipWithError("bake failed");
        state.PauseTiming();
        polys = world().polygon_count();
        tiles = world().tile_count();
        state.ResumeTiming();
    }
    state.counters["polygons"] = polys;
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_BakeStreetGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadStreetGridCache(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "nimbus-nav-bench-cache";
    // Removes what an earlier run may have left, so that the bake below writes a fresh cache file.
    fs::remove_all(dir);
    navigation::set_cache_folder(dir.string());
    std::uintmax_t bytes = 0;
    {
        // Bakes once to fill the cache. The inner scope ends this engine before the timed loop
        // creates its own.
        Engine eng;
        build_city();
        world().bake();
        bytes = fs::file_size(world().cache_file());
    }
    for (auto _ : state) {
        state.PauseTiming();
        Engine eng;
        build_city();
        state.ResumeTiming();
        world().bake();
        state.PauseTiming();
        // A bake would also give a usable mesh, only much more slowly. Checking the origin makes
        // sure the reported time is that of a cache load.
        if (world().origin() != NavMeshWorld::Origin::Cache) state.SkipWithError("cache missed");
        state.ResumeTiming();
    }
    state.counters["cache_kB"] = static_cast<double>(bytes) / 1024.0;
    navigation::set_cache_folder("");
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadStreetGridCache)->Unit(benchmark::kMillisecond)->Iterations(10);

// 100 pedestrians at random points of the grid, each heading for a point across it.
struct Crowd {
    // Declared first because the constructor body creates objects and bakes in this engine.
    Engine eng;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> goals;
    Crowd() {
        build_city();
        world().bake();
        std::mt19937 rng(11);
        // Keeps points within 270 m of the centre on each axis, 30 m inside the edge of the city.
        std::uniform_real_distribution<float> coord(-kCity * 0.45f, kCity * 0.45f);
        std::uniform_real_distribution<float> speed(0.5f, 1.5f);
        // Draws points until one has walkable mesh within 6 m. A point deep inside a building, up
        // to 17 m from its wall, is rejected and drawn again.
        auto random_point = [&] {
            NavHit h;
            for (;;)
                if (world().sample_position({coord(rng), 0, coord(rng)}, 6, navigation::kAllAreas, &h))
                    return h.position;
        };
        for (int i = 0; i < 100; ++i) {
            auto* go = GameObject::create("pedestrian");
            const Vec3 from = random_point();
            go->transform().set_position(from);
            auto* a = go->add_component<NavMeshAgent>();
            a->speed = speed(rng);
            // Goals closer than 0.4 * 600 = 240 m are drawn again, so each path crosses several
            // blocks. The search can end from any start: even from the centre, a corner of the
            // range is about 380 m away.
            Vec3 to = random_point();
            while (distance(from, to) < kCity * 0.4f) to = random_point();
            agents.push_back(a);
            goals.push_back(to);
        }
    }
};

void BM_SetDestination100AcrossTheGrid(benchmark::State& state) {
    Crowd c;
    int failed = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < c.agents.size(); ++i) failed += !c.agents[i]->set_destination(c.goals[i]);
    if (failed) state.SkipWithError("a destination failed");
    // Read after the loop, so these figures describe the paths from the last round of requests. A
    // partial path is one that stops short of its goal.
    float sum = 0;
    int partial = 0;
    for (auto* a : c.agents) {
        sum += a->remaining_distance();
        partial += a->path_partial();
    }
    state.counters["mean_path_m"] = sum / static_cast<float>(c.agents.size());
    state.counters["partial"] = partial;
}
BENCHMARK(BM_SetDestination100AcrossTheGrid)->Unit(benchmark::kMillisecond);

void BM_Frame100Agents(benchmark::State& state) {
    Crowd c;
    for (std::size_t i = 0; i < c.agents.size(); ++i) c.agents[i]->set_destination(c.goals[i]);
    // Half a second or so of untimed frames gets the agents under way before measuring.
    c.eng.run_frames(30);
    for (auto _ : state) c.eng.frame(1.0f / 60);
    // Shows how many agents were still moving at the end. At the top speed of 1.5 m/s, 240 m takes
    // about 160 s, or 9600 frames, so a very long run could start to see arrivals.
    int walking = 0;
    for (auto* a : c.agents) walking += a->has_path() && a->velocity().magnitude() > 0.1f;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_Frame100Agents)->Unit(benchmark::kMicrosecond);

// The same frame plus what the character brain reads of each agent every frame.
void BM_Frame100AgentsWithBrainReads(benchmark::State& state) {
    Crowd c;
    for (std::size_t i = 0; i < c.agents.size(); ++i) c.agents[i]->set_destination(c.goals[i]);
    c.eng.run_frames(30);
    // Collects the values read so that the compiler can't drop the reads. The sum itself has no
    // meaning.
    float sink = 0;
    for (auto _ : state) {
        c.eng.frame(1.0f / 60);
        for (auto* a : c.agents)
            if (a->remaining_distance() > a->stopping_distance) sink += a->desired_velocity().x;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Frame100AgentsWithBrainReads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
