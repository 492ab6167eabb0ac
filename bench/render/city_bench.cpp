// The game's city scene at the hero's start view (street level) with the pools full and the
// police chase of five stars under way (officers, soldiers and police cars around the hero),
// 1280 x 720 through the GL path (run under a display, e.g. Xvfb), at each quality level: frames per
// second, the 95th percentile, median and fastest frame times, process CPU per frame, draw calls
// (all, UI and shadow map), triangles, and the cars, pedestrians, officers and police cars
// active in the city.
// Before timing, prints once what the draw calls of a frame are: static cells, moving-mesh draws
// (one per texture) by the part of the scene their nearest renderer belongs to, effects, lines
// and UI.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "bench/support/bench_data_folder.h"
#include "content/register.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "bench_window.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/service_overlays.h"
#include "engine/storage/data_folder.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/ai_manager.h"

using namespace engine;

namespace {

// "Player/<part>", "City/<group>" or the root's name.
std::string owner_group(const MeshRenderer* r) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &r->transform(); t; t = t->parent()) chain.push_back(t->game_object());
    const GameObject* root = chain.back();
    if (root->name() == "City" && chain.size() >= 2) return "City/" + chain[chain.size() - 2]->name();
    if (root->name() == "Player") return "Player/" + (r->mesh ? r->mesh->name : std::string("?"));
    return root->name();
}

void print_breakdown(const std::vector<render::detail::DrawRecord>& log) {
    int cells = 0, fx = 0, lines = 0, ui = 0;
    std::map<std::string, std::pair<int, int>> groups;  // draws, renderers
    std::map<std::string, int> cell_textures;
    for (const auto& d : log) {
        switch (d.kind) {
            case render::detail::DrawKind::StaticCell:
                ++cells;
                ++cell_textures[d.batch ? d.batch->texture : "?"];
                break;
            case render::detail::DrawKind::Effects: ++fx; break;
            case render::detail::DrawKind::Lines: ++lines; break;
            case render::detail::DrawKind::Ui: ++ui; break;
            case render::detail::DrawKind::Meshes: {
                auto& g = groups[d.renderers.empty() ? "?" : owner_group(d.renderers.front())];
                ++g.first;
                g.second += d.instances;
                break;
            }
        }
    }
    std::fprintf(stderr, "city start view: %zu draw calls: %d static cells, %d effects, %d lines, %d UI\n",
                 log.size(), cells, fx, lines, ui);
    for (const auto& [tex, n] : cell_textures) std::fprintf(stderr, "  cells  %-28s %4d draws\n", tex.c_str(), n);
    std::fprintf(stderr, "  (%zu static cells in all)\n", render::detail::static_batches().size());
    for (const auto& [name, g] : groups)
        std::fprintf(stderr, "  meshes %-28s %4d draws, %4d renderers\n", name.c_str(), g.first, g.second);
}

// The city of one GL flavour, loaded once and shared by its four quality levels, so they draw
// the same population from the same spot. The pools fill over the first 22 s with the best
// level's preset (10 cars, 10 pedestrians), then five stars bring officers, soldiers and police
// cars for 20 s: played with nothing drawn but the sky and the UI, then the camera settles behind
// the hero within a second. The hero stands still and is kept alive (the chase would otherwise
// fell him and the view would be the defeat panel's), and each level's run starts with the five
// stars called afresh, so the chase goes on through all of them.
struct City {
    bool gles = false;
    std::unique_ptr<Window> window;
    render::Environment saved;
    std::unique_ptr<Engine> eng;
    nlohmann::json active;  // the pools' active members when the measuring starts
    bool ok = false;

    City(bool flavour, benchmark::State& state) : gles(flavour), window(benchwindow::open(flavour, state)) {
        if (!window) return;
        saved = render::environment();
        log::set_echo(false);
        storage::set_data_folder(bench_support::data_folder("city"));
        random::seed(7);
        eng = std::make_unique<Engine>();
        time::set_quality_level(0);  // after the engine, which starts from the default
        eng->system<Input>();
        render::install(*eng, window.get());
        audio::install(*eng, true);
        runtime::install_service_overlays();
        content::register_scenes();
        if (!scenes::load_now("first")) {
            state.SkipWithError("no scene \"first\"");
            return;
        }
        Camera* cam = Camera::main();
        const std::uint32_t mask = cam ? cam->culling_mask : 0;
        if (cam) cam->culling_mask = 0;
        eng->run_frames(22 * 60);
        five_stars();
        play(20 * 60);
        if (cam) cam->culling_mask = mask;
        play(60);
        active = runtime::state_snapshot()["active"];
        std::vector<render::detail::DrawRecord> log;
        render::detail::set_draw_log(&log);
        eng->frame(1.0f / 60.0f);
        render::detail::set_draw_log(nullptr);
        std::fprintf(stderr, "%s, %d cars, %d pedestrians, %d officers and %d police cars active\n",
                     gles ? "ES 3.0" : "GL 3.3", active.value("cars", 0), active.value("pedestrians", 0),
                     active.value("officers", 0), active.value("police_cars", 0));
        print_breakdown(log);
        ok = true;
    }
    static void five_stars() {
        if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->star_change_fifth();
    }
    static void keep_hero_alive() {
        if (Player_Tps_Controller* p = Player_Tps_Controller::tps_controller.get())
            p->health.player_health = static_cast<float>(std::max(p->health.default_saved_health, 100));
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            keep_hero_alive();
            eng->frame(1.0f / 60.0f);
        }
    }
    ~City() {
        eng.reset();
        storage::set_data_folder("");
        render::clear_static_batches();
        render::environment() = saved;
    }
};
std::unique_ptr<City> g_city;

void BM_CityStartView(benchmark::State& state) {
    const bool gles = state.range(0) != 0;
    const int quality = static_cast<int>(state.range(1));
    if (!g_city || g_city->gles != gles) {
        g_city.reset();
        g_city = std::make_unique<City>(gles, state);
    }
    if (!g_city->ok) {
        if (!state.error_occurred()) state.SkipWithError("the city did not load");
        return;
    }
    Engine& eng = *g_city->eng;
    time::set_quality_level(quality);
    City::five_stars();
    g_city->play(3);  // the level's shadow map and texture filters are in place
    std::vector<double> frame_ms;
    frame_ms.reserve(4096);
    // Process CPU time (the software rasteriser's threads included) is steadier than wall
    // time on a busy machine.
    auto cpu_now = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    };
    const double cpu0 = cpu_now();
    for (auto _ : state) {
        City::keep_hero_alive();
        const auto t0 = std::chrono::steady_clock::now();
        eng.frame(1.0f / 60.0f);
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double cpu_ms = (cpu_now() - cpu0) / std::max<double>(1.0, static_cast<double>(frame_ms.size()));
    std::sort(frame_ms.begin(), frame_ms.end());
    const render::RenderStats& s = render::last_stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["p95_ms"] = frame_ms.empty() ? 0.0 : frame_ms[frame_ms.size() * 95 / 100];
    // The median and the fastest frame show the work itself when other processes share the
    // machine's cores (the slow end of the spread is mostly waiting for them).
    state.counters["p50_ms"] = frame_ms.empty() ? 0.0 : frame_ms[frame_ms.size() / 2];
    state.counters["best_ms"] = frame_ms.empty() ? 0.0 : frame_ms.front();

    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["cpu_ms"] = cpu_ms;
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["ui_draw_calls"] = s.ui_draw_calls;
    state.counters["triangles"] = s.triangles;
    state.counters["visible"] = s.renderers_visible;
    state.counters["cells_drawn"] = s.static_batches_drawn;
    state.counters["cars"] = g_city->active.value("cars", 0);
    state.counters["pedestrians"] = g_city->active.value("pedestrians", 0);
    const nlohmann::json now = runtime::state_snapshot()["active"];
    state.counters["officers"] = now.value("officers", 0);
    state.counters["police_cars"] = now.value("police_cars", 0);
}
// Flavour by flavour, so each city is loaded and filled once.
BENCHMARK(BM_CityStartView)->ArgNames({"gles", "quality"})
    ->Args({0, 0})->Args({0, 1})->Args({0, 2})->Args({0, 3})
    ->Args({1, 0})->Args({1, 1})->Args({1, 2})->Args({1, 3})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_city.reset();  // the engine and the window go before the process's statics
    benchmark::Shutdown();
    return 0;
}
